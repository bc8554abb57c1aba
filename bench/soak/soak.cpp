// Soak run: drives one analyzer through the exported functions for a long
// stream (persons, animals, scene results, transition runs, jumps, fast pans,
// light changes, front-camera and heat-escape frames) with a tag request every
// 90 frames, and checks that resident memory stops growing once the queues are
// full. Prints resident memory and the time per frame; exits 1 on growth or
// on any failed call.
//
//   vimoratag_soak [--frames N] [--tag-every N] [--warmup N] [--max-growth-kb N] [--config FILE]
//
// The library writes a log line for every frame; standard error is sent to
// /dev/null so that the run measures the library, not the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace {

using Clock = std::chrono::steady_clock;

// The defaults depend on each other: 3000 warm-up frames at one request per 90 make 33 requests,
// well past the 10 clip records. With --tag-every 1000 only 3 requests would fall into the
// warm-up, so --warmup has to be raised along with it.
struct Options {
  long frames = 1000000;
  long tagEvery = 90;
  long warmup = 3000;  // past 120 queued tags and 10 clip records
  long maxGrowthKb = 256;
  std::string config = VIMORATAG_DEFAULT_CONFIG;
};

// Every option takes a value, so arguments are read in pairs, and a repeated option overrides the
// earlier one. Messages go to stdout, like all the other results of the run.
bool ParseOptions(int argc, char** argv, Options& opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stdout, "missing value for %s\n", arg.c_str());
      return false;
    }
    const char* value = argv[++i];
    if (arg == "--frames") {
      opt.frames = std::atol(value);
    } else if (arg == "--tag-every") {
      opt.tagEvery = std::atol(value);
    } else if (arg == "--warmup") {
      opt.warmup = std::atol(value);
    } else if (arg == "--max-growth-kb") {
      opt.maxGrowthKb = std::atol(value);
    } else if (arg == "--config") {
      opt.config = value;
    } else {
      std::fprintf(stdout, "unknown option %s\n", arg.c_str());
      return false;
    }
  }
  // atol gives 0 for text that is not a number, which is turned down here for --frames and
  // --tag-every. Both must be positive because main divides by them.
  return opt.frames > 0 && opt.tagEvery > 0 && opt.warmup >= 0;
}

// Resident set size in KiB, from the second field of /proc/self/statm.
long ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) {
    // -1 means the size is unknown, here as well as when the two fields cannot be parsed.
    return -1;
  }
  long size = 0;
  long resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  // statm counts pages: with 4096-byte pages the factor is 4, so 5000 resident pages are 20000
  // KiB.
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr int kImages = 8;
// Used for the frame times and for the request windows in main, so that the windows begin and end
// exactly on frames.
constexpr int64_t kFrameStep = 33;

// A few textured NV12 images, cycled through the stream.
std::vector<std::vector<uint8_t>> MakeImages() {
  std::vector<std::vector<uint8_t>> images(kImages);
  for (int k = 0; k < kImages; ++k) {
    std::vector<uint8_t>& img = images[k];
    img.resize(kWidth * kHeight * 3 / 2);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // The slope turns with k, from x + 7y in the first image to 8x in the last, so the images
        // differ in structure and not just in brightness. The cast wraps modulo 256, which makes
        // repeating bands: k = 7, x = 639 gives 1844, stored as 52.
        img[y * kWidth + x] = static_cast<uint8_t>((x * (k + 1) + y * (7 - k)) / 3 + 20 * k);
      }
    }
    // Chroma bytes are interleaved, hence the step of 2. For k up to 7 the values stay within 60
    // to 235 and 60 to 200, so nothing wraps here.
    for (uint32_t i = kWidth * kHeight; i < img.size(); i += 2) {
      img[i] = static_cast<uint8_t>(60 + 25 * k);
      img[i + 1] = static_cast<uint8_t>(200 - 20 * k);
    }
  }
  return images;
}

// Person i keeps the same id in every frame and drifts 39 pixels to the right before jumping back.
// Persons stand 120 apart and body boxes are 120 wide, so neighbours meet edge to edge: at n = 0
// the first spans 70 to 190, the second 190 to 310.
void AddPerson(FrameInputInfo& in, int i, long n) {
  PersonInfo& p = in.object.person[i];
  const int32_t x = 100 + 120 * i + static_cast<int32_t>(n % 40);
  p.person_id = i + 1;
  p.person_isBodyExist = 1;
  p.person_isFaceExist = 1;
  // The smile flag flips every 30 frames, while the smile score stays fixed for each person.
  p.person_isSmile = static_cast<uint8_t>((n / 30) % 2);
  p.person_isOpenEye = 1;
  p.person_isMainPeople = i == 0;
  p.person_isValidPeople = 1;
  p.person_smileScore = 0.5f + 0.1f * static_cast<float>(i);
  p.openEyeScore = 0.9f;
  p.decorousScore = 0.7f;
  p.faceArea = 0.01 + 0.005 * i;
  p.person_faceBox = {x, 80, x + 60, 150, 0.9f};
  p.person_bodyBbox = {x - 30, 60, x + 90, 460, 0.8f};
  for (int k = 0; k < VIMORATAG_KEYPOINTS; ++k) {
    p.person_bodyKpts[k] = {static_cast<float>(x + 4 * k), static_cast<float>(100 + 25 * k), 0.8f};
  }
}

// Frame n of the stream: the scene changes every few seconds.
void FillFrame(FrameInputInfo& in, long n, uint8_t* image, uint8_t& heatEscape) {
  // main reuses one input object, so whatever is not set below must be cleared, or persons,
  // animals and the jump of earlier frames would linger.
  std::memset(&in, 0, sizeof(in));
  // Short events are placed by their position in a cycle of 900 frames. Persons, angle and themes
  // follow n with periods of their own, so the combinations shift from one cycle to the next.
  const long phase = n % 900;
  const bool front = phase >= 880 && phase < 885;
  in.cameraid = front ? 15 : static_cast<int32_t>((n / 900) % 3);
  in.isFront = front;
  in.angle = static_cast<int32_t>(((n / 450) % 4) * 90);
  in.exposureTime = 10000;
  in.luxIndex = phase < 600 ? 300.0f : 480.0f;
  in.frameTime = 1000 + n * kFrameStep;
  // Wraps below the int32_t maximum of 2147483647; frameTime is not wrapped and keeps rising.
  in.frameNumber = static_cast<int32_t>(n % 2000000000);
  const float pan = (phase >= 300 && phase < 320) ? 3.0f : 0.05f;
  in.gyroInfo = {pan * std::sin(0.3f * static_cast<float>(n)), 0.1f * std::cos(0.2f * static_cast<float>(n)),
                 0.02f};
  in.image.data = image;
  in.image.ds = kWidth * kHeight * 3 / 2;
  in.image.w = kWidth;
  in.image.h = kHeight;
  in.image.stridew = kWidth;
  in.image.stridel = kHeight;
  in.iqa.clarity = 60.0f + static_cast<float>(n % 37);
  in.iqa.layout = 40.0f + static_cast<float>(n % 23);
  in.trans.time = in.frameTime;
  in.trans.type = (phase >= 100 && phase < 130) ? 3 : (phase >= 500 && phase < 520) ? 4 : 0;
  if (phase == 200) {
    in.action.isJump = 1;
    // The jump is dated two frames back: at n = 200 the frame time is 7600 and the jump time 7534,
    // the time of frame 198.
    in.action.jumpTime = in.frameTime - 2 * kFrameStep;
    in.action.jumpScore = 0.9f;
  }
  // 0 to 3 persons, 180 frames each, so the whole pattern repeats after 720 frames.
  const int persons = static_cast<int>((n / 180) % 4);
  in.object.personCnt = persons;
  for (int i = 0; i < persons; ++i) {
    AddPerson(in, i, n);
  }
  // An animal appears only in the second half of a stretch without persons, for example in frames
  // 90 to 179; frames 0 to 89 have neither.
  if (persons == 0 && (n / 90) % 2 == 1) {
    in.object.animalCnt = 1;
    in.object.animalBodyCnt = 1;
    in.object.animal[0].animal_id = 1;
    in.object.animal[0].animal_faceBox = {200, 200, 300, 300, 0.8f};
  }
  in.theme.valid = 1;
  in.theme.cnt = 2;
  // Both ids run from 0 to 24 but change at different rates. They can coincide, as in the first
  // 270 frames, where both are 0.
  in.theme.theme[0] = {static_cast<int32_t>((n / 270) % 25), 0.8f};
  in.theme.theme[1] = {static_cast<int32_t>((n / 450) % 25), 0.4f};
  // Returned separately because this flag belongs to ProcessParam, not to the frame input.
  heatEscape = (phase >= 860 && phase < 863) ? 1 : 0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

// Returns 0 for a passed run, 1 for failed calls or memory growth, and 2 when the run could not
// start.
int main(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, opt)) {
    return 2;
  }
  // Done before Init so that its log lines are dropped too. After dup2, descriptor 2 refers to
  // /dev/null by itself and the extra one can be closed.
  const int devnull = open("/dev/null", O_WRONLY);
  if (devnull < 0 || dup2(devnull, STDERR_FILENO) < 0) {
    std::perror("/dev/null");
    return 2;
  }
  close(devnull);

  const long rssStart = ResidentKb();
  void* handle = nullptr;
  InitParam init{};
  init.configPath = opt.config.c_str();
  if (VimoraTagInit(&handle, &init, sizeof(init)) != 0) {
    std::printf("soak: VimoraTagInit failed on %s\n", opt.config.c_str());
    return 2;
  }
  const long rssInit = ResidentKb();

  // Built after the reading that follows Init, so their 3600 KiB show up in the later readings and
  // not in that one.
  std::vector<std::vector<uint8_t>> images = MakeImages();
  FrameInputInfo input;
  FrameOutputInfo output{};
  TagOutputInfo tags;
  long failedFrames = 0;
  long failedTags = 0;
  long requests = 0;
  // Replaced once the loop reaches the warm-up frame; in a run shorter than the warm-up it keeps
  // the Init reading.
  long rssWarm = rssInit;
  Clock::duration processTime{};
  Clock::duration tagTime{};

  for (long n = 0; n < opt.frames; ++n) {
    uint8_t heat = 0;
    // Each image stays for 45 frames, so all eight pass in 360 frames.
    FillFrame(input, n, images[static_cast<size_t>(n / 45) % kImages].data(), heat);
    ProcessParam pp{};
    pp.heatEscape = heat;
    pp.inputInfo = &input;
    pp.outputInfo = &output;
    // The clock is read right around the call, which keeps the cost of FillFrame out of the time
    // per frame.
    const Clock::time_point t0 = Clock::now();
    failedFrames += VimoraTagProcess(handle, &pp, sizeof(pp)) != 0;
    const Clock::time_point t1 = Clock::now();
    processTime += t1 - t0;

    // n + 1 frames have been processed here, so the first request waits for a full window.
    if ((n + 1) % opt.tagEvery == 0) {
      TagInputInfo req{};
      req.id = static_cast<int32_t>(requests % 1000000);
      req.endTimestamp = input.frameTime;
      // The window covers exactly tagEvery frames, ends included. At n = 89 with the default 90 it
      // runs from 1000 to 3937, and the capture time is 2485, that of frame 45.
      req.startTimestamp = input.frameTime - (opt.tagEvery - 1) * kFrameStep;
      req.captureTimestamp = req.startTimestamp + (opt.tagEvery / 2) * kFrameStep;
      GetTagParam gp{};
      gp.inputInfo = &req;
      gp.outputInfo = &tags;
      const Clock::time_point t2 = Clock::now();
      failedTags += VimoraTagGetTag(handle, &gp, sizeof(gp)) != 0;
      tagTime += Clock::now() - t2;
      ++requests;
    }
    // Taken once, after the tag request that may fall on the same frame.
    if (n + 1 == opt.warmup) {
      rssWarm = ResidentKb();
    }
  }
  // Must come before Deinit, which could release memory and so hide growth.
  const long rssEnd = ResidentKb();
  VimoraTagDeinit(&handle);

  // Without frames after the warm-up there is nothing to compare, so growth counts as 0 and the
  // limit cannot be exceeded.
  const long growth = opt.warmup < opt.frames ? rssEnd - rssWarm : 0;
  std::printf("soak: %ld frames, %ld tag requests (one every %ld frames)\n", opt.frames, requests,
              opt.tagEvery);
  std::printf("soak: failed calls: %ld Process, %ld GetTag\n", failedFrames, failedTags);
  std::printf(
      "soak: resident memory: %ld KiB at start, %ld KiB after Init, %ld KiB after %ld frames, %ld KiB at end "
      "(growth after warm-up %ld KiB, limit %ld KiB)\n",
      rssStart, rssInit, rssWarm, opt.warmup, rssEnd, growth, opt.maxGrowthKb);
  // A run shorter than tagEvery makes no request, so that average is given as 0 instead of
  // dividing by zero. The last figure spreads the request time over all frames.
  std::printf(
      "soak: time per frame %.2f us (VimoraTagProcess), per tag request %.2f us (VimoraTagGetTag), "
      "%.2f us per frame in all\n",
      1e6 * Seconds(processTime) / static_cast<double>(opt.frames),
      requests > 0 ? 1e6 * Seconds(tagTime) / static_cast<double>(requests) : 0.0,
      1e6 * Seconds(processTime + tagTime) / static_cast<double>(opt.frames));
  if (failedFrames > 0 || failedTags > 0) {
    std::printf("soak: FAILED: the stream is valid, so no call may fail\n");
    return 1;
  }
  // Growth equal to the limit still passes.
  if (growth > opt.maxGrowthKb) {
    std::printf("soak: FAILED: resident memory grew by %ld KiB after the queues were full\n", growth);
    return 1;
  }
  return 0;
}
