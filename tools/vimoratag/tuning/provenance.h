// Where a sweep's results came from, so that a results file found next month
// can be traced to its inputs: RESULTS.provenance.json beside RESULTS. The
// results themselves hold nothing of the run (no time, host, engine or
// path), so they stay byte for byte the same across engines and resumes;
// everything of the run is here instead.
//
// The inputs are digested when the plan is written (PLAN/provenance.json):
// a Slurm sweep is collected later, by another command, perhaps after the
// files have changed, and the digests must be of what was swept.
#ifndef VIMORATAG_TOOLS_TUNING_PROVENANCE_H
#define VIMORATAG_TOOLS_TUNING_PROVENANCE_H

#include <optional>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/sweep_plan.h"
#include "tools/vimoratag/tuning/sweep_run.h"

namespace vimoratag_tool {

std::string ResultsProvenancePath(const std::string& results);

// The tool's own command line, as the kernel holds it.
std::vector<std::string> OwnCommandLine();

// PLAN/provenance.json: the tool's and the library's version, SHA-256 of
// the library, the base configuration, the labels file and each session,
// the engine and the command line. False with `error` when a file cannot
// be read.
// It also keeps BASE's value of each varied key ("baseValues"), for the
// page to mark the base configuration.
bool WritePlanProvenance(const std::string& dir, const SweepOptions& options, const SweepPlan& plan,
                         const BaseConfig& base, const std::vector<VaryAxis>& axes, std::string& error);

// BASE's value of each key as the plan's record holds it; none for a key
// it does not name (or a plan without a record).
std::vector<std::optional<std::string>> ReadBaseValues(const std::string& dir,
                                                       const std::vector<std::string>& keys);

// RESULTS.provenance.json from the plan's record, with the collecting
// command line added when RESULTS was collected by a command of its own. A
// plan without a record (written by an older tool) gives one that says so.
bool WriteResultsProvenance(const std::string& dir, const SweepOptions& options, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_PROVENANCE_H
