// vimoratag evaluate --config A --against B: two configurations side by
// side over the same labelled requests. Two summaries say which is better;
// the requests whose answers differ say why, so those are the result.
#ifndef VIMORATAG_TOOLS_TUNING_AGAINST_H
#define VIMORATAG_TOOLS_TUNING_AGAINST_H

#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluate_sessions.h"
#include "tools/vimoratag/tuning/evaluation.h"

namespace vimoratag_tool {

// {"event":"differs","session":...,"line":...,"id":...,"label":{...},
//  "a":{"ret":...,"bestFound":...},"b":{...}}: the label's fields and what
// each configuration answered to them.
std::string FormatDiffersLine(const Judged& a, const Judged& b);

// Prints, on standard output, a differs line for each labelled request the
// two configurations answer differently (in session and line order), then
// each configuration's summary line with its "config"; on standard error
// the same as a listing and the two tables. Exit 0 whether or not answers
// differ.
int EvaluateAgainst(const EvaluateOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_AGAINST_H
