/*
 * Reads a list of clips and turns clips into tag requests at the right moment of a video replay.
 * ReadClipRequests parses one JSON object per line and gives up at the first bad one. ClipSchedule
 * then either cuts the video into clips of equal length or works through the list, asking for a
 * clip once the replay has passed its end. DueBefore must be called once per frame, in order from
 * index 0, because it stores each frame's time by position and Make looks frame numbers up there;
 * DueAtEnd follows the last frame.
 */
#include "tools/vimoratag/video/clip_requests.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/json_value.h"
#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

namespace {

using nlohmann::json;

// An absent key is a success with given false and value untouched. A number with a fraction part,
// even 3.0, is refused as no integer.
bool ReadValue(const json& line, const char* key, int64_t lo, int64_t hi, bool& given, int64_t& value,
               std::string& message) {
  given = line.contains(key);
  if (!given) return true;
  const json& v = line[key];
  // Large unsigned numbers are caught before the conversion to int64_t: 9223372036854775808 would
  // turn negative and pass the range check of a time, whose lower limit is INT64_MIN.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))) {
    message = std::string(key) + ": expected an integer " + std::to_string(lo) + ".." + std::to_string(hi) +
              ", got " + JsonForMessage(v);
    return false;
  }
  value = v.get<int64_t>();
  if (value < lo || value > hi) {
    message = std::string(key) + ": value " + JsonForMessage(v) + " is out of range " + std::to_string(lo) +
              ".." + std::to_string(hi);
    return false;
  }
  return true;
}

// On failure the request may already be partly filled, so the caller must drop it.
bool ParseClip(const std::string& text, ClipRequest& request, std::string& message) {
  json line;
  try {
    line = json::parse(text);
  } catch (const json::exception&) {  // a number beyond a double too
    message = "invalid JSON";
    return false;
  }
  if (!line.is_object()) {
    message = "expected one clip object per line";
    return false;
  }
  static const char* const kKeys[] = {"id",         "start",    "end",         "capture",
                                      "startFrame", "endFrame", "captureFrame"};
  // Unknown keys are refused so that a misspelt optional key, such as "captur", is reported
  // instead of silently ignored.
  for (auto it = line.begin(); it != line.end(); ++it) {
    bool known = false;
    for (const char* key : kKeys) known = known || it.key() == key;
    if (!known) {
      message = it.key() + ": unknown key";
      return false;
    }
  }
  // Both arrays follow the order of kKeys: 0 is the id, 1 to 3 are times, 4 to 6 frame numbers.
  // Reordering the keys breaks the indices below.
  bool given[7] = {};
  int64_t values[7] = {};
  for (int i = 0; i < 7; ++i) {
    const bool isFrame = i >= 4;
    const int64_t hi = i == 0 ? INT32_MAX : (isFrame ? INT32_MAX : INT64_MAX);
    const int64_t lo = i == 0 || isFrame ? 0 : INT64_MIN;
    if (!ReadValue(line, kKeys[i], lo, hi, given[i], values[i], message)) return false;
  }
  const bool byTime = given[1] || given[2] || given[3];
  const bool byFrame = given[4] || given[5] || given[6];
  // Equal flags mean both families were used or neither was. A single key is enough to choose one:
  // captureFrame alone gets as far as "startFrame: missing".
  if (byTime == byFrame) {
    message = byTime ? "give either start/end/capture (times) or startFrame/endFrame/captureFrame, not both"
                     : "no clip: expected start and end (times) or startFrame and endFrame";
    return false;
  }
  const int offset = byFrame ? 4 : 1;
  if (!given[offset] || !given[offset + 1]) {
    message = std::string(given[offset] ? kKeys[offset + 1] : kKeys[offset]) + ": missing";
    return false;
  }
  if (byFrame && values[5] < values[4]) {
    message = "endFrame: lies before startFrame";
    return false;
  }
  request.id = given[0] ? static_cast<int32_t>(values[0]) : request.id;
  request.byFrame = byFrame;
  request.start = values[offset];
  request.end = values[offset + 1];
  request.captureGiven = given[offset + 2];
  request.capture = values[offset + 2];
  if (byFrame && request.captureGiven && (request.capture < request.start || request.capture > request.end)) {
    message = "captureFrame: lies outside startFrame..endFrame";
    return false;
  }
  return true;
}

}  // namespace

bool ReadClipRequests(const std::string& path, std::vector<ClipRequest>& requests, std::string& error) {
  if (IsDirectory(path)) {
    error = "cannot read clips \"" + path + "\": is a directory";
    return false;
  }
  std::ifstream file(path);
  if (!file) {
    error = "cannot open clips \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  std::string text;
  int64_t lineNumber = 0;
  while (std::getline(file, text)) {
    ++lineNumber;
    // Blank lines, including a lone carriage return, are skipped but still counted, so messages
    // name the true line.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    ClipRequest request;
    request.line = lineNumber;
    // The default id is the clip's position among the clips read, from 0; an id in the file
    // replaces it.
    request.id = static_cast<int32_t>(requests.size());
    std::string message;
    if (!ParseClip(text, request, message)) {
      error = path + ":" + std::to_string(lineNumber) + ": " + message;
      return false;
    }
    requests.push_back(request);
  }
  if (requests.empty()) {
    error = "clips \"" + path + "\" lists no clip";
    return false;
  }
  return true;
}

// A clip by frames needs the times of its frames already stored. Without a capture the middle is
// taken, rounded down: frames 10..15 give frame 12.
TagInputInfo ClipSchedule::Make(const ClipRequest& request) const {
  TagInputInfo tag{};
  tag.id = request.id;
  if (request.byFrame) {
    tag.startTimestamp = TimeOf(request.start);
    tag.endTimestamp = TimeOf(request.end);
    tag.captureTimestamp =
        TimeOf(request.captureGiven ? request.capture : request.start + (request.end - request.start) / 2);
  } else {
    tag.startTimestamp = request.start;
    tag.endTimestamp = request.end;
    // The middle, without overflowing on extreme times.
    tag.captureTimestamp = request.captureGiven ? request.capture : request.start / 2 + request.end / 2;
  }
  return tag;
}

void ClipSchedule::DueBefore(int64_t index, int64_t timeMs, std::vector<TagInputInfo>& due) {
  due.clear();
  if (mEvery > 0) {
    // With 30 frames per clip, frame 30 brings the request for 0..29 and frame 60 that for 30..59.
    // The equality holds only if no index is skipped.
    if (index - mClipStart == mEvery) {
      ClipRequest clip;
      clip.id = mNextId++;
      clip.byFrame = true;
      clip.start = mClipStart;
      clip.end = index - 1;
      due.push_back(Make(clip));
      mClipStart = index;
    }
  } else {
    mAsked.resize(mRequests.size(), false);
    for (size_t i = 0; i < mRequests.size(); ++i) {
      const ClipRequest& r = mRequests[i];
      if (mAsked[i]) continue;
      // A clip ending exactly at this frame waits for the next one, since the frame still belongs
      // to it. For a clip by frames this also ensures that its end has a stored time.
      if (r.byFrame ? r.end < index : r.end < timeMs) {
        due.push_back(Make(r));
        mAsked[i] = true;
      }
    }
  }
  // Added last, so that the requests above see the times of earlier frames only.
  mTimes.push_back(timeMs);
}

void ClipSchedule::DueAtEnd(std::vector<TagInputInfo>& due, std::vector<std::string>& warnings,
                            const std::string& file) {
  due.clear();
  const int64_t frames = static_cast<int64_t>(mTimes.size());
  if (mEvery > 0) {
    // Asks for the frames since the last cut, be it a short rest or a full clip: with 30 per clip,
    // 70 frames leave 60..69 and 60 frames leave 30..59. No frames, no request.
    if (frames > mClipStart) {
      ClipRequest clip;
      clip.id = mNextId++;
      clip.byFrame = true;
      clip.start = mClipStart;
      clip.end = frames - 1;
      due.push_back(Make(clip));
      mClipStart = frames;
    }
    return;
  }
  mAsked.resize(mRequests.size(), false);
  for (size_t i = 0; i < mRequests.size(); ++i) {
    const ClipRequest& r = mRequests[i];
    if (mAsked[i]) continue;
    mAsked[i] = true;
    // Such a clip has no stored time for its end, so Make cannot be called for it. A clip by times
    // needs no lookup and is asked for even if it ends after the video.
    if (r.byFrame && r.end >= frames) {
      warnings.push_back(file + ":" + std::to_string(r.line) + ": endFrame " + std::to_string(r.end) +
                         " lies past the video's last frame " + std::to_string(frames - 1) +
                         "; the clip is not asked for");
      continue;
    }
    due.push_back(Make(r));
  }
}

}  // namespace vimoratag_tool
