/*
 * Turns a finished sweep's merged results into its side outputs. WriteSweepOutputs measures and
 * prints the key effects first, since the page shows the same list, then writes the per-request
 * answers, the page and the provenance in that order. The first of these that fails ends the run
 * with kExitFailed, and outputs written before it stay on disk. MisplacedOutputOption needs
 * nothing but the options, so it can run before there are results.
 */
#include "tools/vimoratag/tuning/sweep_outputs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/tuning/key_effects.h"
#include "tools/vimoratag/tuning/per_request.h"
#include "tools/vimoratag/tuning/provenance.h"
#include "tools/vimoratag/tuning/sweep_page.h"

namespace vimoratag_tool {

namespace {

// Hands the status back, so a caller can print the error and leave in one return statement.
int Fail(int status, const std::string& error) {
  std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
  return status;
}

bool WritePerRequest(const std::string& path, const SweepResults& results, std::string& error) {
  if (path == "-") {
    WritePerRequestLines(std::cout, results.requests, results.answers);
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  WritePerRequestLines(out, results.requests, results.answers);
  // Closing flushes what is still buffered, so a full disk may show only here. The stream is
  // therefore tested after close(), not before.
  out.close();
  if (!out) error = "--per-request: cannot write \"" + ForMessage(path) + "\"";
  return static_cast<bool>(out);
}

}  // namespace

std::string MisplacedOutputOption(const SweepOptions& options) {
  if (options.perRequest == "-" && options.output == "-")
    return "--per-request - and -o - would both write to standard output; give one a file";
  return "";
}

int WriteSweepOutputs(const std::string& dir, const SweepPlan& plan, const SweepOptions& options,
                      const SweepResults& results, const std::vector<size_t>& ranked,
                      const std::vector<std::string>& rankKeys) {
  // Stays empty when the variants are not a full grid. Nothing is then printed, and the page says
  // that the effects were not measured.
  std::vector<KeyEffect> effects;
  // Random draws seldom hold two variants that differ in one key alone.
  if (IsFullGrid(plan.variants, plan.keys.size()))
    effects = MeasureKeyEffects(plan.keys, plan.variants, results.requests, results.answers);
  if (!effects.empty()) {
    std::fprintf(stderr, "vimoratag sweep: what each key changed, the other keys fixed:\n");
    for (const KeyEffect& effect : effects)
      std::fprintf(stderr, "%s\n", DescribeKeyEffect(effect, results.requests.size()).c_str());
  }
  std::string error;
  if (!options.perRequest.empty() && !WritePerRequest(options.perRequest, results, error))
    return Fail(kExitFailed, error);
  // The page holds references to the plan, the results and the local effects, so it must not
  // outlive this call.
  const SweepPage page{plan,
                       results.summaries,
                       ranked,
                       rankKeys,
                       effects,
                       results.requests.size(),
                       ReadBaseValues(dir, plan.keys)};
  if (!options.report.empty() && !WriteSweepPage(options.report, page, error))
    return Fail(kExitFailed, error);
  // Beside a results file only: not beside standard output or a device.
  std::error_code ec;
  // With the error code argument, a path that cannot be examined gives false instead of throwing,
  // and the provenance is skipped.
  if (options.output != "-" && std::filesystem::is_regular_file(options.output, ec) &&
      !WriteResultsProvenance(dir, options, error)) {
    return Fail(kExitFailed, error);
  }
  return kExitOk;
}

}  // namespace vimoratag_tool
