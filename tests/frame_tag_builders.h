// Hand-made frame tags and windows over them for the tests of the clip
// stages, which need no analyzer; and the debug-log switch for a test.
#ifndef VIMORATAG_TESTS_FRAME_TAG_BUILDERS_H
#define VIMORATAG_TESTS_FRAME_TAG_BUILDERS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/frame_tag.h"
#include "log/switches.h"
#include "tests/test_support.h"

namespace vt_tag_test {

using QVVimoraTag::FrameTag;
using QVVimoraTag::kHashCellCount;

// The debug-log switch on for one scope; off again afterwards.
class DebugLogOn {
 public:
  DebugLogOn() {
    vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
    QVVimoraTag::ReadSwitches();
  }
  ~DebugLogOn() {
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }
  DebugLogOn(const DebugLogOn&) = delete;
  DebugLogOn& operator=(const DebugLogOn&) = delete;
};

using Hash = std::vector<int32_t>;

inline Hash AlternatingHash(int32_t first) {
  Hash h(kHashCellCount);
  for (int i = 0; i < kHashCellCount; ++i) h[i] = (i % 2 == 0) ? first : 1 - first;
  return h;
}

// Rows 0..5 set (upper) or rows 6..11 set (lower).
inline Hash HalfHash(bool upper) {
  Hash h(kHashCellCount, 0);
  for (int i = 0; i < kHashCellCount; ++i) h[i] = ((i < 72) == upper) ? 1 : 0;
  return h;
}

// The tag is packed: its hash is written through the record's bytes.
inline void SetHash(FrameTag& tag, const Hash& cells) {
  std::memcpy(reinterpret_cast<uint8_t*>(&tag) + offsetof(FrameTag, aHash), cells.data(),
              sizeof(int32_t) * kHashCellCount);
}

// An ordinary-scene frame tag with the given time and total.
inline FrameTag MakeTag(int64_t time, float total = 50.0f, int32_t transType = 0) {
  FrameTag tag{};
  tag.frameTime = time;
  tag.frameNumber = static_cast<int32_t>(time % 100000);
  tag.score.totalScore = total;
  tag.score.basicScore = total;
  tag.score.scoreType = 2;
  tag.frameTrans.type = transType;
  return tag;
}

inline FrameTag PersonTag(int64_t time, float total, float faceScore, int32_t personId = 1) {
  FrameTag tag = MakeTag(time, total);
  tag.score.scoreType = 0;
  tag.score.faceScore = faceScore;
  tag.themeFrameTag.personCnt = 1;
  tag.themeFrameTag.person[0].person_id = personId;
  return tag;
}

inline FrameTag JumpTag(int64_t time, float total, float jumpScore) {
  FrameTag tag = MakeTag(time, total);
  tag.score.isJump = 1;
  tag.score.jumpTime = time;
  tag.score.jumpScore = jumpScore;
  return tag;
}

// Window over all the given tags (at most the queue's 120), oldest first.
inline QVVimoraTag::FrameTagWindow WindowOf(const std::vector<FrameTag>& tags) {
  QVVimoraTag::FrameTagWindow w;
  for (const FrameTag& tag : tags) w.tags[w.count++] = &tag;
  return w;
}

inline int CountMessages(const std::vector<std::string>& lines, const std::string& message) {
  int n = 0;
  for (const auto& l : lines) n += vt_test::MessageOf(l) == message ? 1 : 0;
  return n;
}

inline int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += vt_test::MessageOf(l).compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return n;
}

}  // namespace vt_tag_test

#endif  // VIMORATAG_TESTS_FRAME_TAG_BUILDERS_H
