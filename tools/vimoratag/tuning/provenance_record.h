// The JSON of the provenance records (provenance.h), apart from the files
// and the library they describe, so that a record read back from a shared
// plan folder is checked as untrusted input.
#ifndef VIMORATAG_TOOLS_TUNING_PROVENANCE_RECORD_H
#define VIMORATAG_TOOLS_TUNING_PROVENANCE_RECORD_H

#include <optional>
#include <string>
#include <vector>

namespace vimoratag_tool {

// The arguments as a JSON array of valid UTF-8 strings: `"KEY":[...]`, and
// `,"KEYBytes":[...]` with each argument's bytes in hex when one is not
// UTF-8; without a leading comma.
std::string CommandLineMembers(const std::string& key, const std::vector<std::string>& args);

// RESULTS.provenance.json's text from the text of the plan's record: only
// the members a plan record holds, each of the shape it is written in (a
// member of another shape is left out), then, when `collectedBy` is given,
// "collectedBy" with the tool's version and that command line. A plan text
// that is not a JSON object gives a record that says the plan holds none.
std::string ResultsRecordText(const std::string& planRecord, const std::string& toolVersion,
                              const std::optional<std::vector<std::string>>& collectedBy);

// Each key's value in the plan record's "baseValues"; none where the record
// holds no string for it.
std::vector<std::optional<std::string>> BaseValuesIn(const std::string& planRecord,
                                                     const std::vector<std::string>& keys);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_PROVENANCE_RECORD_H
