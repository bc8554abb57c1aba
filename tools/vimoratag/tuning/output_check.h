// Whether a file the sweep writes at its end (RESULTS, the page) can be
// written, found before the first replay rather than after hours of work.
#ifndef VIMORATAG_TOOLS_TUNING_OUTPUT_CHECK_H
#define VIMORATAG_TOOLS_TUNING_OUTPUT_CHECK_H

#include <string>

namespace vimoratag_tool {

// `option` names the path in messages ("-o", "--report"). A regular file or
// a new one: a temporary file is created beside it and removed; a device or
// a pipe is opened for writing as it is; a folder, a missing folder or
// anything else is refused. "-" (standard output) always passes. False with
// `error` ("-o out/r.jsonl: the folder \"out\" does not exist").
bool CheckOutputWritable(const std::string& option, const std::string& path, std::string& error);

// Writes `text` to `path`: standard output for "-", a device or a pipe as it
// is, else under a temporary name beside the file and renamed, so an old
// file is never left cut short. False with `error` when a write fails.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_OUTPUT_CHECK_H
