// The per-frame record kept in the frame tag queue, and the per-clip record
// kept in the similarity history.
//
// FrameTag is packed like the records of the boundary. Never take a pointer
// or reference to one of its members (they may be unaligned): read and write
// fields by name, and move arrays in and out with memcpy / memcpy_s.
#ifndef VIMORATAG_CORE_FRAME_TAG_H
#define VIMORATAG_CORE_FRAME_TAG_H

#include <cstddef>
#include <cstdint>

#include "QvVimoraTag.h"
#include "core/constants.h"

namespace QVVimoraTag {

#pragma pack(push, 1)

// Byte-exact copy of the input's transition block (trans.time .. reserved).
struct FrameTransBlock {
  int64_t time;
  int64_t encodeTime;
  int32_t type;
  int32_t detailType;
  uint8_t reserved[10];
};

struct ScoreBlock {
  float basicScore;   // iqa.clarity, or the ordinary-scene score
  float compScore;    // composition score
  float totalScore;   // rewritten for the jump frame
  uint8_t isJump;     // set once the jump update marked this frame
  int64_t jumpTime;   // the frame's frameTime for a jump frame, else 0
  float jumpScore;    // action.jumpScore x 100 for a jump frame, else 0
  int32_t scoreType;  // 0 persons, 1 animals, 2 ordinary scene
  float faceScore;    // face score used
};

struct ThemeFrameTag {
  int32_t personCnt;
  int32_t animalCnt;
  float hueHistClip[kHueBinCount];   // running totals since the analyzer was created
  float hueHistTheme[kHueBinCount];  // updated exactly like hueHistClip
  float gyroX;
  float gyroY;
  float gyroZ;
  PersonInfo person[VIMORATAG_MAX_OBJECTS];  // all ten slots as received
  ThemeInfo theme;                           // the input's whole scene block
};

struct FrameTag {
  int64_t frameTime;
  int32_t frameNumber;
  int32_t aHash[kHashCellCount];
  FrameTransBlock frameTrans;
  ScoreBlock score;
  ThemeFrameTag themeFrameTag;
};

#pragma pack(pop)

static_assert(sizeof(FrameTransBlock) == 34, "transition block");
static_assert(sizeof(TransInfo) == sizeof(FrameTransBlock), "transition block copy");
static_assert(sizeof(ScoreBlock) == 33, "score block");
static_assert(sizeof(ThemeFrameTag) == 4997, "theme block");
static_assert(sizeof(FrameTag) == 5652, "frame tag");
static_assert(offsetof(FrameTag, aHash) == 12, "frame tag hash");
static_assert(offsetof(FrameTag, frameTrans) == 588, "frame tag transition block");
static_assert(offsetof(FrameTag, score) == 622, "frame tag score block");
static_assert(offsetof(FrameTag, themeFrameTag) == 655, "frame tag theme block");

// Similarity feature of a clip: facts about its best ("wonder") frame.
struct SimFeature {
  int64_t frameTime;
  int32_t frameNumber;
  bool isJump;
  bool hasObj;
  int32_t objId;
  int32_t personCnt;
  int32_t aHash[kHashCellCount];
  float score;
};

struct ClipRecord {
  int32_t id;
  SimFeature feature;
};

// The frame tags of one clip window, oldest first. Generators only read the
// tags, so the window points into the queue instead of copying 5652-byte tags.
struct FrameTagWindow {
  const FrameTag* tags[kFrameTagQueueMax] = {};
  std::size_t count = 0;
};

// The clip's scene result: single-scene flag, clip scene and theme.
struct TagTheme {
  int32_t single;
  int32_t clipScene;
  int32_t themeScene;
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_FRAME_TAG_H
