// The replay's result lines: one JSON object per line on standard output.
#ifndef VIMORATAG_TOOLS_REPLAY_OUTPUT_H
#define VIMORATAG_TOOLS_REPLAY_OUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace vimoratag_tool {

// Every name the built-in tables give an id; some ids stand for two names
// (18: "ChineseBuilding" and "OldBuildings"), none is picked over the other.
std::vector<std::string> ClassNamesOf(int32_t id);
std::vector<std::string> ThemeNamesOf(int32_t id);

// Shortest text that reads back as the same float; "nan", "inf" and "-inf"
// in quotes, so the line stays JSON.
std::string FormatFloat(float value);

// Without a successful return the result record was not (fully) written and
// only the return code is shown.
std::string FormatTagLine(int64_t line, const TagInputInfo& request, int32_t ret,
                          const TagOutputInfo& result);
// The tag line's result fields without the surrounding object, from "ret"
// on ("\"ret\":0,\"scoreResult\":...,\"themeScene\":{...}"), for lines
// of other commands that carry a tag result.
std::string FormatTagFields(int32_t ret, const TagOutputInfo& result);
std::string FormatFrameLine(int64_t line, const FrameInputInfo& frame, uint8_t heatEscape, int32_t ret,
                            const FrameOutputInfo& result);
std::string FormatResetLine(int64_t line, int32_t ret);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPLAY_OUTPUT_H
