// Fuzzes the parser of `sweep --vary KEY=V1,V2,...` and `KEY=A:B:STEP`: any
// text must give the key's values or one problem, never a crash, a hang or
// more values than the limit; the values then make variants as a sweep does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/variant_plan.h"

using namespace vimoratag_tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two --vary texts, split at the first newline.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  std::vector<VaryAxis> axes;
  for (const std::string& text :
       {input.substr(0, newline), newline == std::string::npos ? std::string() : input.substr(newline + 1)}) {
    VaryAxis axis;
    std::string error;
    if (!ParseVary(text, axis, error)) {
      if (error.empty()) std::abort();
      continue;
    }
    if (axis.values.empty() || axis.values.size() > kMaxVariants || axis.position <= 0) std::abort();
    axes.push_back(axis);
  }
  if (axes.empty()) return 0;
  // Every combination, when few enough to make quickly.
  size_t combinations = 1;
  for (const VaryAxis& axis : axes) combinations *= axis.values.size();
  std::vector<Variant> variants;
  std::string error;
  if (combinations <= 4096 && (!ProductVariants(axes, variants, error) || variants.size() != combinations))
    std::abort();
  for (const Variant& v : RandomVariants(axes, 4, size)) {
    if (v.size() != axes.size()) std::abort();
  }
  return 0;
}
