// Fuzzes the per-frame and per-clip entry points through the exported API.
//
// Each input is a small program run against a fresh analyzer: process a frame
// record taken from the input (any 4074 bytes; only the image pointer is
// replaced, by a buffer exactly as large as the record's own geometry claims),
// replay the last record at later frame times, flip single bytes, request tags
// with arbitrary or plausible windows, and reset. Counts, sizes, floats and
// flags are whatever the fuzzer chose. The first choice sets the log, dump and
// draw-box switches; dump files go to a directory that does not exist, so the
// copy and box drawing run but nothing is written.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"

namespace {

// Geometry larger than this is halved in height until it fits, so that one
// input cannot make the harness allocate gigabytes.
constexpr uint64_t kMaxImageBytes = 640 * 480 * 3 / 2;
constexpr int kMaxOps = 64;
constexpr int kMaxFrames = 300;

// Wrapping addition: the harness itself must not overflow on extreme times.
int64_t Add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

enum class Op : uint8_t {
  kNewRecord,
  kRepeat,
  kPoke,
  kTagAnyWindow,
  kTagRecentWindow,
  kReset,
  kMaxValue = kReset
};

// The caller's image: allocated at exactly the claimed size, so that any read
// past it is caught by AddressSanitizer. The pixels are a fixed pattern; the
// buffer is only rebuilt when the size changes, to keep inputs fast.
class ImageBuffer {
 public:
  uint8_t* Fit(FrameInputInfo& rec, uint8_t fill) {
    uint64_t bytes = Needed(rec);
    while (bytes > kMaxImageBytes) {
      rec.image.h /= 2;
      bytes = Needed(rec);
    }
    const size_t size = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    if (size != mSize) {
      mData.reset(new uint8_t[size]);
      mSize = size;
      for (size_t i = 0; i < mSize; ++i) {
        mData[i] = static_cast<uint8_t>(fill + i * 7 + (i >> 9));
      }
    }
    rec.image.data = mData.get();
    rec.image.ds = bytes;
    return mData.get();
  }

 private:
  static uint64_t Needed(const FrameInputInfo& rec) {
    return static_cast<uint64_t>(rec.image.stridew) * rec.image.h * 3 / 2;
  }

  std::unique_ptr<uint8_t[]> mData;
  size_t mSize = 0;
};

class Session {
 public:
  explicit Session(FuzzedDataProvider& in) : mIn(in) {
    const uint8_t mode = mIn.ConsumeIntegral<uint8_t>();
    SetSwitch("vendor.qvVimoraTag.enableLog", mode & 1);
    SetSwitch("vendor.qvVimoraTag.enableDump", mode & 2);
    SetSwitch("vendor.qvVimoraTag.enableDrawBox", mode & 4);
    InitParam p{};
    p.configPath = VIMORATAG_FUZZ_CONFIG;
    VimoraTagInit(&mHandle, &p, sizeof(p));
    if (mHandle != nullptr) {
      auto* analyzer = static_cast<QVVimoraTag::VimoraTag*>(mHandle);
      analyzer->mDump.mDumpImgPath = "/nonexistent/vimoratag-fuzz/dump_img/";
      analyzer->mDump.mOfflineDataPath = "/nonexistent/vimoratag-fuzz/offline_data/";
    }
    std::memset(&mRecord, 0, sizeof(mRecord));
  }
  ~Session() {
    if (mHandle != nullptr) {
      VimoraTagDeinit(&mHandle);
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  static void SetSwitch(const char* property, int on) {
    if (on != 0) {
      setenv(property, "1", 1);
    } else {
      unsetenv(property);
    }
  }

  bool ready() const { return mHandle != nullptr; }

  void Run() {
    for (int op = 0; op < kMaxOps && mIn.remaining_bytes() > 0 && mFrames < kMaxFrames; ++op) {
      switch (mIn.ConsumeEnum<Op>()) {
        case Op::kNewRecord:
          NewRecord();
          break;
        case Op::kRepeat:
          Repeat();
          break;
        case Op::kPoke:
          Poke();
          break;
        case Op::kTagAnyWindow:
          TagAnyWindow();
          break;
        case Op::kTagRecentWindow:
          TagRecentWindow();
          break;
        case Op::kReset:
          VimoraTagReset(mHandle);
          break;
      }
    }
  }

 private:
  void NewRecord() {
    // A short input fills the start of the record; the rest keeps the last one.
    const std::vector<uint8_t> bytes = mIn.ConsumeBytes<uint8_t>(sizeof(FrameInputInfo));
    if (!bytes.empty()) {
      std::memcpy(&mRecord, bytes.data(), bytes.size());
    }
    ProcessOne(mIn.ConsumeIntegral<uint8_t>());
  }

  void Repeat() {
    const int count = mIn.ConsumeIntegralInRange<int>(1, 130);
    const int64_t step = mIn.ConsumeIntegralInRange<int64_t>(-2, 40);
    const uint8_t heat = mIn.ConsumeIntegral<uint8_t>();
    for (int i = 0; i < count && mFrames < kMaxFrames; ++i) {
      mRecord.frameTime = Add(mRecord.frameTime, step);
      mRecord.frameNumber = static_cast<int32_t>(static_cast<uint32_t>(mRecord.frameNumber) + 1u);
      ProcessOne(heat);
    }
  }

  void Poke() {
    auto* raw = reinterpret_cast<uint8_t*>(&mRecord);
    const size_t offset = mIn.ConsumeIntegralInRange<size_t>(0, sizeof(mRecord) - 1);
    raw[offset] = mIn.ConsumeIntegral<uint8_t>();
    ProcessOne(mIn.ConsumeIntegral<uint8_t>());
  }

  void ProcessOne(uint8_t heatEscape) {
    mImage.Fit(mRecord, static_cast<uint8_t>(mFrames));
    std::unique_ptr<FrameInputInfo> input(new FrameInputInfo(mRecord));
    std::unique_ptr<FrameOutputInfo> output(new FrameOutputInfo());
    ProcessParam p{};
    p.heatEscape = heatEscape;
    p.inputInfo = input.get();
    p.outputInfo = output.get();
    VimoraTagProcess(mHandle, &p, sizeof(p));
    if (mFrames == 0 || mRecord.frameTime < mFirstTime) {
      mFirstTime = mRecord.frameTime;
    }
    mLastTime = mRecord.frameTime;
    ++mFrames;
  }

  void TagAnyWindow() {
    TagInputInfo req{};
    const std::vector<uint8_t> bytes = mIn.ConsumeBytes<uint8_t>(sizeof(req));
    if (!bytes.empty()) {
      std::memcpy(&req, bytes.data(), bytes.size());
    }
    GetTag(req);
  }

  // Windows near the processed frames, which random windows almost never hit.
  void TagRecentWindow() {
    TagInputInfo req{};
    req.id = mIn.ConsumeIntegralInRange<int32_t>(-1, 1000);
    const int64_t span = mIn.ConsumeIntegralInRange<int64_t>(0, 4000);
    req.endTimestamp = mLastTime;
    req.startTimestamp = Add(mLastTime, -span);
    req.captureTimestamp = mIn.ConsumeBool() ? mFirstTime : Add(req.startTimestamp, span / 2);
    GetTag(req);
  }

  void GetTag(const TagInputInfo& req) {
    std::unique_ptr<TagInputInfo> input(new TagInputInfo(req));
    std::unique_ptr<TagOutputInfo> output(new TagOutputInfo());
    GetTagParam p{};
    p.inputInfo = input.get();
    p.outputInfo = output.get();
    VimoraTagGetTag(mHandle, &p, sizeof(p));
  }

  FuzzedDataProvider& mIn;
  void* mHandle = nullptr;
  FrameInputInfo mRecord;
  ImageBuffer mImage;
  int mFrames = 0;
  int64_t mFirstTime = 0;
  int64_t mLastTime = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Session session(in);
  if (session.ready()) {
    session.Run();
  }
  return 0;
}
