// A variant's configuration file: the base file's text with the values of
// the varied settings replaced in place, so comments, layout and the other
// settings stay exactly as the base file has them.
#ifndef VIMORATAG_TOOLS_TUNING_VARIANT_CONFIG_H
#define VIMORATAG_TOOLS_TUNING_VARIANT_CONFIG_H

#include <string>
#include <vector>

#include "tools/vimoratag/tuning/variant_plan.h"

namespace vimoratag_tool {

struct BaseConfig {
  std::string path;
  std::string text;
  std::vector<size_t> elementStart;  // offset of each setting's "<", by position from 1 (0 unused)
};

// Reads BASE and checks it as check-config --strict does (the library's
// reader loads it, no warning); false with every finding in `error`.
bool LoadBaseConfig(const std::string& path, BaseConfig& base, std::string& error);

// The base text with each axis's setting given the variant's value.
bool VariantConfigText(const BaseConfig& base, const std::vector<VaryAxis>& axes, const Variant& variant,
                       std::string& text, std::string& error);

// A written configuration file checked as check-config --strict checks it;
// false with the findings in `error`.
bool CheckConfigFile(const std::string& path, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_VARIANT_CONFIG_H
