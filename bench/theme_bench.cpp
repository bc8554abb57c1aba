// Theme stage: the per-frame GetTheme (crop and hue sampling) and the clip
// theme pass over a full window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "analyzer/vimora_tag.h"
#include "theme/main_hue_detection.h"

namespace {

using QVVimoraTag::FrameTag;
using QVVimoraTag::FrameTagWindow;
using QVVimoraTag::VimoraTag;

// 640 x 480 NV12 frame; textured fills it with pseudo-random bytes so the
// samples spread over many hue bins, otherwise it is flat grey (one bin).
std::vector<uint8_t> MakeImage(bool textured) {
  std::vector<uint8_t> image(640 * 480 * 3 / 2, 128);
  if (textured) {
    uint32_t state = 12345;
    for (uint8_t& byte : image) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(state >> 24);
    }
  }
  return image;
}

void BM_GetTheme(benchmark::State& state) {
  auto tag = std::make_unique<VimoraTag>();
  if (tag->ThemeAlgoInit() != 0) {
    state.SkipWithError("ThemeAlgoInit failed");
    return;
  }
  std::vector<uint8_t> image = MakeImage(state.range(0) != 0);
  tag->mCurInput.image.data = image.data();
  tag->mCurInput.image.w = 640;
  tag->mCurInput.image.h = 480;
  tag->mCurInput.image.stridew = 640;
  tag->mCurInput.object.personCnt = 2;
  tag->mCurInput.theme.cnt = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tag->GetTheme());
  }
}
BENCHMARK(BM_GetTheme)->ArgName("textured")->Arg(0)->Arg(1);

// The hue step alone on a 384 x 288 crop: the per-frame form (hue counts
// only) against the full conversion into the three HSV planes.
void BM_HueStep(benchmark::State& state) {
  QVVimoraTag::MainHueDetection det;
  if (det.MainHueDetectionInit() != 0) {
    state.SkipWithError("MainHueDetectionInit failed");
    return;
  }
  const std::vector<uint8_t> image = MakeImage(state.range(1) != 0);  // the first 384 * 432 bytes
  std::vector<uint8_t> clip(1024, 0);
  std::vector<uint8_t> theme(1024, 0);
  const bool plain = state.range(0) != 0;
  for (auto _ : state) {
    if (plain) {
      benchmark::DoNotOptimize(det.NV12toHSV(image.data(), det.pHsvBuffer, 384, 288, 384));
    } else {
      benchmark::DoNotOptimize(
          det.FillHueContinueProcess(image.data(), 384, 288, 384, clip.data(), theme.data()));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HueStep)->ArgNames({"planes", "textured"})->ArgsProduct({{0, 1}, {0, 1}});

void BM_GenerateVMTTheme(benchmark::State& state) {
  auto tag = std::make_unique<VimoraTag>();
  std::vector<FrameTag> tags(120);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    FrameTag& t = tags[i];
    t = FrameTag{};
    t.themeFrameTag.gyroX = (i % 2 == 0) ? 1.0f : -1.0f;
    t.themeFrameTag.personCnt = 2;
    t.themeFrameTag.person[0].person_isValidPeople = 1;
    t.themeFrameTag.person[1].person_isValidPeople = 1;
    t.themeFrameTag.animalCnt = 1;
    t.themeFrameTag.theme.cnt = 3;
    t.themeFrameTag.theme.theme[0] = {11, 0.95f};
    t.themeFrameTag.theme.theme[1] = {1, 0.8f};
    t.themeFrameTag.theme.theme[2] = {18, 0.92f};
  }
  FrameTagWindow window;
  for (std::size_t i = 0; i < tags.size(); ++i) window.tags[i] = &tags[i];
  window.count = tags.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tag->GenerateVMTTheme(window));
  }
}
BENCHMARK(BM_GenerateVMTTheme);

}  // namespace
