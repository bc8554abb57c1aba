/*
 * Turns captured records into JSON session lines and reads capture files. ReadCaptureFile fills a
 * Capture; its frames and requests then become one line each through FrameSessionLine and
 * TagSessionLine, while HiddenFieldsOf tells which frames depend on values the dump leaves out.
 * The functions share no state.
 */
#include "tools/vimoratag/capture/capture_session.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/vimoratag/session/session_fields.h"
#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

std::string FrameSessionLine(const FrameInputInfo& frame, const std::string& image, uint8_t heatEscape) {
  nlohmann::json record = WriteFrameRecord(frame);
  // `image` has to be valid JSON: a parse error throws and is not caught here.
  record["image"]["data"] = nlohmann::json::parse(image);
  // A size beyond the buffer the replay hands the library would be refused;
  // the library reads it only to dump the image.
  ImageGeometry geometry;
  geometry.w = frame.image.w;
  geometry.h = frame.image.h;
  geometry.stridew = frame.image.stridew;
  if (frame.image.ds > geometry.BufferBytes()) record["image"].erase("ds");
  nlohmann::json line;
  line["frame"] = record;
  if (heatEscape != 0) line["heatEscape"] = heatEscape;
  return line.dump();
}

std::string TagSessionLine(const TagInputInfo& tag) {
  nlohmann::json line;
  line["tag"] = WriteTagRecord(tag);
  return line.dump();
}

HiddenFieldUse HiddenFieldsOf(const FrameInputInfo& frame) {
  HiddenFieldUse use;
  const int32_t count = frame.object.personCnt;  // a copy: std::min takes references
  // Keeps the loop inside the person array: a count above VIMORATAG_MAX_OBJECTS is cut to it, and
  // a negative one gives no iterations.
  const int32_t persons = count < VIMORATAG_MAX_OBJECTS ? count : VIMORATAG_MAX_OBJECTS;
  for (int32_t i = 0; i < persons; ++i) {
    const PersonInfo& p = frame.object.person[i];
    if (p.person_isFaceExist == 0) continue;
    ++use.faces;
    // Any face depends on its area; the other two fields count only when the person's own flag is
    // set.
    use.faceArea = true;
    use.openEye = use.openEye || p.person_isOpenEye != 0;
    use.decorous = use.decorous || p.person_isDecorous != 0;
  }
  return use;
}

bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error) {
  if (path == "-") return ParseCapture(std::cin, "<stdin>", capture, error);
  if (IsDirectory(path)) {
    error = "cannot read capture \"" + path + "\": is a directory";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open capture \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return ParseCapture(file, path, capture, error);
}

}  // namespace vimoratag_tool
