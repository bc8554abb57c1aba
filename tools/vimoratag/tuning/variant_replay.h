// One session replayed through one analyzer per configuration at once: each
// event is read (and its image drawn or decoded) once and passed to every
// analyzer in turn. The library's log is one stream per process and the best
// frame is read from it, so the calls stay serial and each call's log goes
// to its analyzer's own temporary file.
#ifndef VIMORATAG_TOOLS_TUNING_VARIANT_REPLAY_H
#define VIMORATAG_TOOLS_TUNING_VARIANT_REPLAY_H

#include <string>
#include <vector>

#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/labels.h"

namespace vimoratag_tool {

struct SessionAnswers {
  std::vector<RequestKey> requests;            // the session's tag requests, in order
  std::vector<std::vector<Answer>> byVariant;  // [configuration][request]
  std::vector<RequestWindow> windows;          // by request
};

// Replays `session` through one analyzer per configuration file with the
// library's log switch on, each analyzer's log a temporary file in
// `scratchDir` (default: the temporary folder). Returns an exit code;
// `error` says what failed.
int ReplayThroughVariants(const LibraryApi& api, const std::string& session,
                          const std::vector<std::string>& configs, SessionAnswers& answers,
                          std::string& error, const std::string& scratchDir = "");

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_VARIANT_REPLAY_H
