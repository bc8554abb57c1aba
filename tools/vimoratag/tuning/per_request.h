// sweep --per-request FILE: every variant's answer to every labelled
// request, so that a summary that moved can be traced to the requests that
// moved it.
#ifndef VIMORATAG_TOOLS_TUNING_PER_REQUEST_H
#define VIMORATAG_TOOLS_TUNING_PER_REQUEST_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"

namespace vimoratag_tool {

// evaluate's request line for `answer`, with "variant":N (from 1) in place
// of "event": {"variant":3,"session":...,"line":...,"bestFound":...}.
std::string FormatPerRequestLine(size_t variant, const Judged& request, const Answer& answer);

// One line per variant and request, variants in order, each variant's
// requests in session and line order; `answers` by variant (from 0).
void WritePerRequestLines(std::ostream& out, const std::vector<Judged>& requests,
                          const std::vector<std::vector<Answer>>& answers);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_PER_REQUEST_H
