// Helpers of the tag request tests: an analyzer built directly, with the
// hand-made frame tags of tests/frame_tag_builders.h pushed into its queue.
#ifndef VIMORATAG_TESTS_TAG_FIXTURE_H
#define VIMORATAG_TESTS_TAG_FIXTURE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analyzer/vimora_tag.h"
#include "tests/frame_tag_builders.h"
#include "tests/test_support.h"

namespace vt_tag_test {

using QVVimoraTag::VimoraTag;

inline std::unique_ptr<VimoraTag> NewAnalyzer() { return std::make_unique<VimoraTag>(); }

// Window over the whole queue, as a request covering every queued tag sees it.
inline QVVimoraTag::FrameTagWindow WholeQueue(const VimoraTag& algo) {
  QVVimoraTag::FrameTagWindow w;
  for (std::size_t i = 0; i < algo.frameTagQueue.size(); ++i) w.tags[w.count++] = &algo.frameTagQueue[i];
  return w;
}

inline TagInputInfo Request(int32_t id, int64_t start, int64_t end, int64_t capture) {
  TagInputInfo in{};
  in.id = id;
  in.startTimestamp = start;
  in.endTimestamp = end;
  in.captureTimestamp = capture;
  return in;
}

// setTagInput then GetTag, as the exported function runs them.
inline int32_t RunRequest(VimoraTag& algo, int32_t id, int64_t start, int64_t end, int64_t capture) {
  const TagInputInfo in = Request(id, start, end, capture);
  EXPECT_EQ(algo.setTagInput(&in), 0);
  return algo.GetTag();
}

}  // namespace vt_tag_test

#endif  // VIMORATAG_TESTS_TAG_FIXTURE_H
