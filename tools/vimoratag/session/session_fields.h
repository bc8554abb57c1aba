// The session file names every field of the frame and tag records by its
// record name; these readers fill the packed records from such JSON objects.
#ifndef VIMORATAG_TOOLS_SESSION_FIELDS_H
#define VIMORATAG_TOOLS_SESSION_FIELDS_H

#include <nlohmann/json.hpp>
#include <string>

#include "QvVimoraTag.h"

namespace vimoratag_tool {

// A problem in a record: the dotted key below the record ("image.w",
// "object.person[1].person_faceBox.xmin") and what is wrong with its value.
struct FieldError {
  std::string key;
  std::string message;
};

// What the frame record leaves to the caller: the image source of
// `image.data` (null when absent) and whether `image.ds` was given.
struct FrameImageRequest {
  const nlohmann::json* data = nullptr;
  bool dsGiven = false;
};

// Omitted fields stay zero. Unknown keys, wrong types and values that the
// field's C type cannot hold are errors.
bool ParseFrameRecord(const nlohmann::json& object, FrameInputInfo& frame, FrameImageRequest& image,
                      FieldError& error);
bool ParseTagRecord(const nlohmann::json& object, TagInputInfo& tag, FieldError& error);
// The inverse of the readers: a JSON object of every field whose bytes are
// not all zero (the image pointer left out), which the readers turn back into
// the same bytes.
nlohmann::json WriteFrameRecord(const FrameInputInfo& frame);
nlohmann::json WriteTagRecord(const TagInputInfo& tag);

// The hint added to an "unknown key" error when a key of that name exists
// elsewhere: "; it belongs in frame.object", or "" when it exists nowhere.
std::string WhereKeyBelongs(const std::string& name);

// A byte given as true, false or an integer 0..255 (the heat-escape byte).
bool ParseByteValue(const nlohmann::json& value, uint8_t& out, std::string& message);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SESSION_FIELDS_H
