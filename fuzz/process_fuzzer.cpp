// Fuzzes one analyzer through the six exported functions.
//
// An input is a small program (the operations are Op below; fuzz/make_seeds.py
// writes programs by hand):
// a header that sets the switches, the dump folder and the configuration
// (the shipped file or a copy with some values replaced), then operations:
// frames built from a few bytes each, runs of frames, runs of alternating
// transitions long enough to pass the slice limit, raw patches of the frame
// record, tag requests over recent or earlier windows, resets, re-inits and
// calls with wrong sizes and null pointers. Images are small most of the time
// and always exactly as large as their record claims, so that a read past
// them is caught. Dumps go to a scratch folder that is emptied after each
// input; nothing else outlives an input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_dir.h"
#include "tests/shipped_config.h"

namespace {

using vimoratag_fuzz::FuzzInput;
using vimoratag_fuzz::ScratchDir;
using vimoratag_fuzz::WrapAdd;

constexpr int kMaxOps = 160;
constexpr int kMaxFrames = 480;
// Images claiming more are cut down in height until they fit.
constexpr uint64_t kMaxImageBytes = 16u << 20;
// Image bytes one input may hand over in frames larger than kLargeImageBytes;
// once they are spent a large geometry gives way to a small one, so that a run
// of large frames cannot make an input take seconds.
constexpr uint64_t kLargeImageBytes = 64u << 10;
constexpr uint64_t kLargeImageBudget = 4u << 20;
constexpr std::size_t kTimeHistory = 128;
constexpr std::size_t kWindowHistory = 16;

ScratchDir& Scratch() {
  static ScratchDir dir("vimoratag_process_fuzz", {"dump_img", "offline_data"});
  return dir;
}

// The records the library reads or writes, each in a heap block of exactly
// its size so that AddressSanitizer sees any access past it.
template <typename T>
T* Record() {
  static T* record = new T();
  return record;
}

// ---- configuration ----------------------------------------------------------

// The shipped configuration's 49 settings, in file order.
constexpr const vt_test::ShippedSetting* kShipped = vt_test::kShippedSettings;
constexpr int kSettingCount = sizeof(vt_test::kShippedSettings) / sizeof(vt_test::kShippedSettings[0]);
static_assert(kSettingCount == 49, "the file has 49 settings");

// Replacement texts: the parser's edge cases and values that turn rules off.
constexpr const char* kValueTexts[] = {
    "nan",
    "inf",
    "-inf",
    "-0",
    "0",
    "1",
    "-1",
    "0x7fffffff",
    "-2147483648",
    "2147483648",
    "9223372036854775807",
    "-9223372036854775808",
    "1e39",
    "1e-45",
    "",
    "x",
    "0.0",
    "1e9",
    "2",
    "100",
    "0.5",
    "5",
    "120",
    "121",
    "999999",
};
constexpr int kValueTextCount = sizeof(kValueTexts) / sizeof(kValueTexts[0]);

// The configuration the input asks for: the shipped file, or the shipped
// values with a few replaced (a number, an edge-case text, a missing
// attribute or element name), written to the scratch folder.
std::string ChooseConfig(FuzzInput& in) {
  const uint8_t sel = in.U8();
  if (sel < 128) {
    return VIMORATAG_FUZZ_CONFIG;
  }
  if (sel == 255) {
    // A path longer than a log line: the failure's line is cut.
    return Scratch().Path(std::string(4200, 'm') + ".xml");
  }
  std::string values[kSettingCount];
  std::string attrs[kSettingCount];
  std::string names[kSettingCount];
  for (int i = 0; i < kSettingCount; ++i) {
    values[i] = kShipped[i].value;
    attrs[i] = kShipped[i].key;
    names[i] = "Debug";
  }
  int settings = kSettingCount;
  const int overrides = 1 + (sel & 3);
  for (int k = 0; k < overrides; ++k) {
    const int pos = static_cast<int>(in.U8() % kSettingCount);
    const uint8_t kind = in.U8();
    if (kind < 100) {
      values[pos] = std::to_string(static_cast<double>(in.Float(kind < 50 ? 2.0f : 1000.0f)));
    } else if (kind < 200) {
      values[pos] = kValueTexts[kind % kValueTextCount];
    } else if (kind < 215) {
      attrs[pos] = "unknown";
    } else if (kind < 230) {
      names[pos] = "Other";
    } else if (kind < 245) {
      std::swap(values[pos], values[(pos + 1) % kSettingCount]);
    } else {
      settings = pos;
    }
  }
  std::string xml = "<?xml version=\"1.0\"?><VIMORA_TAG><Settings>";
  for (int i = 0; i < settings; ++i) {
    xml += "<" + names[i] + " " + attrs[i] + "=\"" + values[i] + "\"/>";
  }
  xml += "</Settings></VIMORA_TAG>";
  return Scratch().Write("config.xml", xml.data(), xml.size());
}

// ---- images -------------------------------------------------------------------

struct Geometry {
  uint32_t w;
  uint32_t h;
  uint32_t stride;
};

// The first twelve are small sizes the library takes, picked three times in
// four; the others are its edges: too small to hash, crops beyond its
// buffers, a stride below the width or beyond int32.
constexpr Geometry kGeometries[] = {
    {16, 16, 16},
    {24, 18, 24},
    {32, 24, 32},
    {40, 30, 40},
    {48, 36, 64},
    {64, 48, 64},
    {20, 20, 20},
    {36, 12, 36},
    {12, 12, 12},
    {13, 27, 16},
    {30, 40, 30},
    {80, 60, 80},
    {11, 30, 11},
    {30, 11, 30},
    {0, 0, 0},
    {1, 1, 1},
    {2, 2, 2},
    {12, 1, 12},
    {320, 240, 320},
    {640, 480, 640},
    {642, 482, 648},
    {1000, 1000, 1000},
    {1400, 40, 1400},
    {40, 1400, 40},
    {32, 24, 16},
    {16, 16, 5000},
    {16, 16, 0x80000000u},
    {1, 100000, 1},
    {641, 481, 641},
    {800, 600, 800},
    // Hash blocks wider than the band sums hold, blocks of odd height, and
    // blocks of more pixels than the integer sums add exactly (9.5 M).
    {2112, 24, 2112},
    {96, 36, 96},
    {12, 790000, 12},
};
constexpr int kSmallGeometries = 12;
constexpr int kGeometryCount = sizeof(kGeometries) / sizeof(kGeometries[0]);

// The caller's image: exactly the bytes its record claims (NV12 at the
// record's stride), filled with a pattern chosen by a seed. Rebuilt only when
// size or seed change; the same size and seed always give the same pixels.
class ImageBuffer {
 public:
  // h luma rows and h/2 chroma rows.
  static uint64_t Nv12Bytes(uint32_t pitch, uint32_t h) {
    return static_cast<uint64_t>(pitch) * h + static_cast<uint64_t>(pitch) * (h / 2);
  }

  void Fit(ImageInfo& image, uint8_t seed) {
    uint64_t bytes = Nv12Bytes(image.stridew, image.h);
    if (bytes > kMaxImageBytes) {
      // The library refuses a stride beyond int32 before it reads a row at
      // that stride, so such an image only needs its plane at pitch w.
      const uint32_t pitch = image.stridew > static_cast<uint32_t>(INT32_MAX) ? image.w : image.stridew;
      while (Nv12Bytes(pitch, image.h) > kMaxImageBytes) {
        image.h /= 2;
      }
      bytes = Nv12Bytes(pitch, image.h);
    }
    const std::size_t size = bytes == 0 ? 1 : static_cast<std::size_t>(bytes);
    if (size != mSize) {
      mData.reset(new uint8_t[size]);
      mSize = size;
      mSeed = -1;
    }
    if (seed != mSeed) {
      Paint(seed, image.w == 0 ? 1 : image.w);
      mSeed = seed;
    }
    image.data = mData.get();
    if (image.ds > bytes) {
      image.ds = bytes;
    }
  }
  uint64_t size() const { return mSize; }

 private:
  // Row by row, without coverage tracing or address checks: the pixels
  // guide nothing, and every write lies inside the buffer (i < mSize). Each
  // pixel depends on its position alone, so the loops vectorise; painting is
  // a sizeable part of an input's time otherwise.
  __attribute__((noinline, no_sanitize("coverage", "address", "undefined"))) void Paint(uint8_t seed,
                                                                                        uint32_t width) {
    uint8_t* p = mData.get();
    const uint32_t cell = 1 + (seed >> 2) % 8;
    const int kind = seed & 3;
    if (kind == 0) {
      std::memset(p, seed, mSize);
      return;
    }
    const uint32_t salt = seed * 2654435761u + 1;
    for (std::size_t row = 0; row * width < mSize; ++row) {
      const std::size_t begin = row * width;
      const std::size_t count = std::min<std::size_t>(width, mSize - begin);
      uint8_t* out = p + begin;
      const auto y = static_cast<uint32_t>(row);
      if (kind == 1) {
        for (uint32_t x = 0; x < count; ++x) {
          out[x] = static_cast<uint8_t>(x * (seed | 1u) + y);
        }
      } else if (kind == 2) {
        for (uint32_t x = 0; x < count; ++x) {
          out[x] = ((x / cell + y / cell) & 1u) != 0 ? 230 : 20;
        }
      } else {
        // Noise: a hash of the position.
        const uint32_t rowSalt = salt ^ (y * 0x9E3779B9u);
        for (uint32_t x = 0; x < count; ++x) {
          uint32_t h = (x + rowSalt) * 0x85EBCA6Bu;
          h ^= h >> 13;
          h *= 0xC2B2AE35u;
          out[x] = static_cast<uint8_t>(h >> 24);
        }
      }
    }
  }

  std::unique_ptr<uint8_t[]> mData;
  std::size_t mSize = 0;
  int mSeed = -1;
};

// ---- the program --------------------------------------------------------------

enum class Op : uint8_t {
  kFrame,
  kFrames,
  kTransitionRuns,
  kPatch,
  kJump,
  kTag,
  kTimeTravel,
  kReset,
  kReinit,
  kMisuse,
  kCount
};

// Operations by weight: frames and tag requests most often.
constexpr Op kOpTable[] = {
    Op::kFrame,  Op::kFrame,  Op::kFrame,  Op::kFrame,
    Op::kFrames, Op::kFrames, Op::kFrames, Op::kTransitionRuns,
    Op::kPatch,  Op::kPatch,  Op::kJump,   Op::kTag,
    Op::kTag,    Op::kTag,    Op::kTag,    Op::kTimeTravel,
    Op::kReset,  Op::kReinit, Op::kMisuse, Op::kMisuse,
};
constexpr int kOpTableSize = sizeof(kOpTable) / sizeof(kOpTable[0]);

// How a switch that is on is spelt: "1", a value longer than a property can
// be (still on), or texts that read as off.
void SetSwitch(const char* property, bool on, uint8_t spelling) {
  if (!on) {
    unsetenv(property);
    return;
  }
  static const std::string kLong = "1" + std::string(120, 'x');
  static const char* const kSpellings[] = {"1", kLong.c_str(), "true", "0"};
  setenv(property, kSpellings[spelling % 4], 1);
}

class Program {
 public:
  explicit Program(FuzzInput& in) : mIn(in) { std::memset(&mRecord, 0, sizeof(mRecord)); }
  ~Program() {
    if (mHandle != nullptr) {
      VimoraTagDeinit(&mHandle);
    }
    if (mDumped) {
      Scratch().EmptySubdirs();
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Run() {
    Init();
    for (int op = 0; op < kMaxOps && !mIn.empty() && mFrames < kMaxFrames; ++op) {
      switch (kOpTable[mIn.U8() % kOpTableSize]) {
        case Op::kFrame:
          NewFrame();
          break;
        case Op::kFrames:
          Frames();
          break;
        case Op::kTransitionRuns:
          TransitionRuns();
          break;
        case Op::kPatch:
          Patch();
          break;
        case Op::kJump:
          Jump();
          break;
        case Op::kTag:
          Tag();
          break;
        case Op::kTimeTravel:
          TimeTravel();
          break;
        case Op::kReset:
          VimoraTagReset(mHandle);
          break;
        case Op::kReinit:
          if (mHandle != nullptr) {
            VimoraTagDeinit(&mHandle);
          }
          Init();
          break;
        case Op::kMisuse:
          Misuse();
          break;
        case Op::kCount:
          break;
      }
    }
  }

 private:
  // Header: switches and dump folder, then the configuration.
  void Init() {
    const uint8_t mode = mIn.U8();
    const bool bypass = (mode & 0xF0) == 0xF0;
    // Mostly "1"; one input in eight spells the switches otherwise.
    const uint8_t extra = mIn.U8();
    const uint8_t spelling = extra < 224 ? 0 : extra;
    // A frame costs several times more with the log (a formatted line per
    // step) or the dumps (files per frame) on, so each is on in one input in
    // four: a bit of the mode and a bit of the extra byte.
    const bool log = (mode & 1) != 0 && (extra & 1) != 0;
    const bool dump = (mode & 2) != 0 && (extra & 2) != 0;
    SetSwitch("vendor.qvVimoraTag.enableBypass", bypass, spelling);
    SetSwitch("vendor.qvVimoraTag.enableLog", log, spelling);
    SetSwitch("vendor.qvVimoraTag.enableDump", dump, spelling);
    SetSwitch("vendor.qvVimoraTag.enableDrawBox", (mode & 4) != 0, spelling);
    SetSwitch("vendor.qvVimoraTag.enableTrace", (mode & 8) != 0, spelling);
    mDumped = mDumped || dump;
    switch (((mode >> 4) & 3) + ((extra & 0x18) == 0x18 ? 4 : 0)) {
      case 0:
        setenv("VIMORATAG_DUMP_DIR", Scratch().path().c_str(), 1);
        break;
      case 1:
        setenv("VIMORATAG_DUMP_DIR", (Scratch().path() + "/").c_str(), 1);
        break;
      case 2:
        setenv("VIMORATAG_DUMP_DIR", Scratch().Path("missing").c_str(), 1);
        break;
      case 3:
        // Longer than any dump file name the library builds.
        setenv("VIMORATAG_DUMP_DIR", (Scratch().path() + "/" + std::string(1100, 'd')).c_str(), 1);
        break;
      case 4:
      case 5:
        // The phone's folders, which a workstation lacks.
        unsetenv("VIMORATAG_DUMP_DIR");
        break;
      default:
        setenv("VIMORATAG_DUMP_DIR", "", 1);
        break;
    }
    mConfigPath = ChooseConfig(mIn);
    InitParam* param = Record<InitParam>();
    *param = InitParam{};
    param->configPath = mConfigPath.c_str();
    VimoraTagInit(&mHandle, param, sizeof(InitParam));
  }

  // ---- frames ----

  void ProcessOne(uint8_t heatEscape) {
    FitImage();
    FrameInputInfo* input = Record<FrameInputInfo>();
    std::memcpy(input, &mRecord, sizeof(mRecord));
    ProcessParam* param = Record<ProcessParam>();
    *param = ProcessParam{};
    param->heatEscape = heatEscape;
    param->inputInfo = input;
    param->outputInfo = Record<FrameOutputInfo>();
    VimoraTagProcess(mHandle, param, sizeof(ProcessParam));
    mTimes[mFrames % kTimeHistory] = mRecord.frameTime;
    ++mFrames;
    mRecord.frameNumber = static_cast<int32_t>(static_cast<uint32_t>(mRecord.frameNumber) + 1u);
  }

  void FitImage() {
    const uint64_t claimed = ImageBuffer::Nv12Bytes(mRecord.image.stridew, mRecord.image.h);
    if (claimed > kLargeImageBytes) {
      if (mLargeImageBytes >= kLargeImageBudget) {
        mRecord.image.w = 32;
        mRecord.image.h = 24;
        mRecord.image.stridew = 32;
      } else {
        mLargeImageBytes += std::min(claimed, kMaxImageBytes);
      }
    }
    mImage.Fit(mRecord.image, mSeed);
  }

  // The time of the frame `back` frames before the last one.
  int64_t TimeBack(std::size_t back) const {
    if (mFrames == 0) {
      return mRecord.frameTime;
    }
    const std::size_t known = std::min<std::size_t>(static_cast<std::size_t>(mFrames), kTimeHistory);
    const std::size_t b = back % known;
    return mTimes[(static_cast<std::size_t>(mFrames) - 1 - b) % kTimeHistory];
  }

  void Geometry() {
    const uint8_t sel = mIn.U8();
    const int index = sel < 192 ? sel % kSmallGeometries
                                : kSmallGeometries + (sel - 192) % (kGeometryCount - kSmallGeometries);
    const ::Geometry& g = kGeometries[index];
    mRecord.image.w = g.w;
    mRecord.image.h = g.h;
    mRecord.image.stridew = g.stride;
    mRecord.image.ds = UINT64_MAX;  // the whole buffer, as Fit clamps it
  }

  void Camera() {
    const uint8_t sel = mIn.U8();
    static const int32_t kCameras[] = {0, 1, 2, 15};
    static const int32_t kAngles[] = {0, 90, 180, 270};
    mRecord.cameraid = kCameras[sel & 3];
    mRecord.isFront = (sel & 0x1C) == 0x1C || mRecord.cameraid == 15 ? 1 : 0;
    mRecord.angle = kAngles[(sel >> 5) & 3];
    if (sel >= 0xF8) {
      // Ids the check refuses, among them ids whose low byte is a valid one.
      static const int32_t kBadCameras[] = {3, -1, 14, 0x100, 0x10F, 15};
      mRecord.cameraid = kBadCameras[sel % 6];
      mRecord.isFront = static_cast<uint8_t>(sel & 1);
      mRecord.angle = (sel & 2) != 0 ? mRecord.angle : 45;
    }
  }

  int32_t TransType() {
    const uint8_t sel = mIn.U8();
    static const int32_t kTypes[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    if (sel < 240) {
      return kTypes[sel % 10];
    }
    static const int32_t kOdd[] = {8, 9, -1, INT32_MIN, INT32_MAX, 3, 4};
    return kOdd[sel % 7];
  }

  int32_t Count(int32_t usual) {
    const uint8_t sel = mIn.U8();
    if (sel < 96) {
      return 0;
    }
    if (sel < 240) {
      return 1 + sel % usual;
    }
    static const int32_t kOdd[] = {10, 11, -1, INT32_MIN, INT32_MAX, 4, 5, 6, 7, 8, 9, 0};
    return kOdd[sel % 12];
  }

  BoxInfo Box() {
    BoxInfo box{};
    const uint8_t mode = mIn.U8();
    const auto w = static_cast<int64_t>(mRecord.image.w == 0 ? 1 : mRecord.image.w);
    const auto h = static_cast<int64_t>(mRecord.image.h == 0 ? 1 : mRecord.image.h);
    const int64_t x0 = mIn.U8() * w / 255;
    const int64_t y0 = mIn.U8() * h / 255;
    box.xmin = static_cast<int32_t>(x0);
    box.ymin = static_cast<int32_t>(y0);
    box.xmax = static_cast<int32_t>(x0 + mIn.U8() * w / 255);
    box.ymax = static_cast<int32_t>(y0 + mIn.U8() * h / 255);
    if (mode >= 224) {
      // Inverted, empty, beyond the image and at the int32 edges.
      switch (mode % 6) {
        case 0: {
          const int32_t xmin = box.xmin;
          box.xmin = box.xmax;
          box.xmax = xmin;
          break;
        }
        case 1:
          box = BoxInfo{};
          break;
        case 2:
          box.xmin = INT32_MIN;
          box.xmax = INT32_MAX;
          break;
        case 3:
          box.ymin = INT32_MAX;
          box.ymax = INT32_MIN;
          break;
        case 4:
          box.xmax = box.xmin;
          box.ymin = -1 - box.ymin;
          break;
        default:
          box.xmin = -box.xmax;
          box.ymax = static_cast<int32_t>(h * 4);
          break;
      }
    }
    box.conf = mIn.Float(1.0f);
    return box;
  }

  void Person(PersonInfo& p) {
    p.person_id = static_cast<int32_t>(mIn.U8() % 4);
    const uint8_t flags = mIn.U8();
    p.person_isBodyExist = flags & 1;
    p.person_isFaceExist = (flags >> 1) & 1;
    p.person_isSmile = (flags >> 2) & 1;
    p.person_isChild = (flags >> 3) & 1;
    p.person_isOpenEye = (flags >> 4) & 1;
    p.person_isDecorous = (flags >> 5) & 1;
    p.person_isMainPeople = (flags >> 6) & 1;
    p.person_isValidPeople = (flags & 0x80) != 0 ? 0 : 1;
    p.person_smileScore = mIn.Float(1.0f);
    p.openEyeScore = mIn.Float(1.0f);
    p.decorousScore = mIn.Float(1.0f);
    p.faceArea = static_cast<double>(mIn.Float(0.25f));
    p.person_faceBox = Box();
    p.person_bodyBbox = Box();
    const uint16_t kpts = mIn.U16();
    const BoxInfo& body = p.person_bodyBbox;
    for (int k = 0; k < VIMORATAG_KEYPOINTS; ++k) {
      KeyPoint& point = p.person_bodyKpts[k];
      const int64_t bw = static_cast<int64_t>(body.xmax) - body.xmin;
      const int64_t bh = static_cast<int64_t>(body.ymax) - body.ymin;
      point.x = static_cast<float>(body.xmin + bw * ((k * 5 + kpts) % 8) / 8);
      point.y = static_cast<float>(body.ymin + bh * k / VIMORATAG_KEYPOINTS);
      point.score = ((kpts >> k) & 1) != 0 ? 0.9f : 0.2f;
      if (kpts == 0xFFFF) {
        point.score = 0.5f;
        point.x = k == 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
      }
    }
  }

  void Animal(AnimalInfo& a) {
    a.animal_id = static_cast<int32_t>(mIn.U8() % 4);
    a.animal_isFaceExist = 1;
    a.animal_faceBox = Box();
  }

  // A frame from a few bytes: geometry and pixels, camera, light, gyro,
  // detector results, then the time step and the heat-escape byte.
  void NewFrame() {
    Geometry();
    mSeed = mIn.U8();
    Camera();
    mRecord.luxIndex = mIn.Float(800.0f);
    mRecord.exposureTime = mIn.Int32(100);
    mRecord.gyroInfo.x = mIn.Float(3.0f);
    mRecord.gyroInfo.y = mIn.Float(3.0f);
    mRecord.gyroInfo.z = mIn.Float(3.0f);
    mRecord.iqa.clarity = mIn.Float(1.0f);
    mRecord.iqa.layout = mIn.Float(1.0f);
    mRecord.iqa.faceScore = mIn.Int32(100);
    mRecord.trans.type = TransType();
    mRecord.trans.detailType = TransType();
    mRecord.trans.time = mRecord.frameTime;
    mRecord.action.isJump = 0;
    ObjectSet& obj = mRecord.object;
    const int32_t persons = Count(3);
    obj.personCnt = persons;
    for (int32_t i = 0; i < std::min(persons, 10); ++i) {
      Person(obj.person[i]);
    }
    const int32_t animals = Count(2);
    obj.animalCnt = animals;
    for (int32_t i = 0; i < std::min(animals, 10); ++i) {
      Animal(obj.animal[i]);
    }
    obj.animalBodyCnt = Count(2);
    obj.ordinatyCnt = Count(2);
    ThemeInfo& theme = mRecord.theme;
    theme.detFrame = 1;
    theme.valid = 1;
    const int32_t scenes = Count(3);
    theme.cnt = scenes;
    for (int32_t i = 0; i < std::min(scenes, 5); ++i) {
      theme.theme[i].scene = mIn.Int32(30);
      theme.theme[i].confidence = mIn.Float(1.0f);
    }
    Advance(mIn.Step());
    ProcessOne(HeatEscape());
  }

  uint8_t HeatEscape() {
    const uint8_t sel = mIn.U8();
    return sel < 224 ? 0 : sel;
  }

  void Advance(int64_t step) {
    mRecord.frameTime = WrapAdd(mRecord.frameTime, step);
    mRecord.trans.time = mRecord.frameTime;
  }

  // A run of frames from the current record: time steps, and optionally new
  // pixels, moving gyro, transition types or heat escape per frame.
  void Frames() {
    const int count = static_cast<int>(mIn.Range(1, 130));
    const int64_t step = mIn.Step();
    const uint8_t vary = mIn.U8();
    for (int i = 0; i < count && mFrames < kMaxFrames; ++i) {
      if ((vary & 1) != 0) {
        ++mSeed;
      }
      if ((vary & 2) != 0) {
        mRecord.gyroInfo.x = static_cast<float>((i * 7) % 40) / 10.0f;
        mRecord.gyroInfo.y = static_cast<float>((i * 3) % 30) / 10.0f;
      }
      if ((vary & 4) != 0) {
        mRecord.trans.type = (i / (1 + (vary >> 5))) % 2 == 0 ? 3 : 4;
      }
      if ((vary & 8) != 0) {
        mRecord.luxIndex = static_cast<float>((i * 37) % 900);
      }
      Advance(step);
      ProcessOne((vary & 16) != 0 && i % 4 == 3 ? 1 : 0);
    }
  }

  // 46 to 120 frames whose transition types alternate between 3 and 4, with
  // or without frames of no transition between, so that a clip over them has
  // more slices than the tag result holds.
  void TransitionRuns() {
    const int count = static_cast<int>(mIn.Range(46, 120));
    const uint8_t mode = mIn.U8();
    const int run = 1 + ((mode >> 2) & 3);
    const int32_t gapType = (mode & 16) != 0 ? -1 : 0;
    int32_t type = (mode & 2) != 0 ? 4 : 3;
    int inRun = 0;
    bool gap = false;
    for (int i = 0; i < count && mFrames < kMaxFrames; ++i) {
      mRecord.trans.type = gap ? gapType : type;
      Advance(33);
      ProcessOne(0);
      if (gap) {
        gap = false;
        continue;
      }
      if (++inRun >= run) {
        inRun = 0;
        type = type == 3 ? 4 : 3;
        gap = (mode & 1) != 0;
      }
    }
  }

  // Raw bytes over any field of the record; the image pointer and its size
  // are then made true again by the image buffer.
  void Patch() {
    const std::size_t offset = mIn.U16() % sizeof(FrameInputInfo);
    const std::size_t length = static_cast<std::size_t>(mIn.Range(1, 16));
    auto* raw = reinterpret_cast<uint8_t*>(&mRecord);
    for (std::size_t i = 0; i < length && offset + i < sizeof(mRecord); ++i) {
      raw[offset + i] = mIn.U8();
    }
    ProcessOne(HeatEscape());
  }

  // A frame that reports a jump seen in an earlier (or a later, or no) frame.
  void Jump() {
    mRecord.action.isJump = 1;
    const uint8_t sel = mIn.U8();
    Advance(33);
    if (sel < 200) {
      mRecord.action.jumpTime = sel % 2 == 0 ? TimeBack(sel / 2) : mRecord.frameTime;
    } else {
      mRecord.action.jumpTime = WrapAdd(mRecord.frameTime, mIn.Step());
    }
    mRecord.action.jumpScore = mIn.Float(1.0f);
    ProcessOne(0);
    mRecord.action.isJump = mIn.Bit() ? 1 : 0;
  }

  // ---- tag requests ----

  void Tag() {
    TagInputInfo req{};
    req.id = mIn.Int32(20);
    const uint8_t sel = mIn.U8();
    const std::size_t known = std::min(mWindowCount, kWindowHistory);
    switch (sel % 8) {
      case 0:
      case 1: {
        req.endTimestamp = TimeBack(0);
        req.startTimestamp = TimeBack(mIn.U8());
        if (req.startTimestamp > req.endTimestamp) {
          const int64_t start = req.startTimestamp;
          req.startTimestamp = req.endTimestamp;
          req.endTimestamp = start;
        }
        req.captureTimestamp = Capture(req);
        break;
      }
      case 2:
      case 3:
        if (known == 0) {
          return;
        }
        // The same window as an earlier request, the same clip once more.
        req = mWindows[(mWindowCount - 1 - mIn.U8() % known) % kWindowHistory];
        if (sel % 8 == 3) {
          req.id = mIn.Int32(20);
        }
        break;
      case 4:
        req.startTimestamp = req.endTimestamp = req.captureTimestamp = TimeBack(mIn.U8());
        break;
      case 5:
        req.id = mIn.Raw<int32_t>();
        req.startTimestamp = mIn.Raw<int64_t>();
        req.endTimestamp = mIn.Raw<int64_t>();
        req.captureTimestamp = mIn.Raw<int64_t>();
        break;
      case 6: {
        req.endTimestamp = TimeBack(0);
        req.startTimestamp = TimeBack(mIn.U8());
        req.captureTimestamp = req.endTimestamp;
        // One unit outside the rules the check enforces.
        switch (mIn.U8() % 4) {
          case 0:
            req.id = -1;
            break;
          case 1:
            req.captureTimestamp = WrapAdd(req.endTimestamp, 1);
            break;
          case 2:
            req.captureTimestamp = WrapAdd(req.startTimestamp, -1);
            break;
          default:
            req.startTimestamp = WrapAdd(req.endTimestamp, 1);
            break;
        }
        break;
      }
      default:
        req.startTimestamp = INT64_MIN;
        req.endTimestamp = INT64_MAX;
        req.captureTimestamp = mIn.Bit() ? 0 : TimeBack(mIn.U8());
        break;
    }
    mWindows[mWindowCount % kWindowHistory] = req;
    ++mWindowCount;
    GetTag(req);
  }

  int64_t Capture(const TagInputInfo& req) {
    switch (mIn.U8() % 4) {
      case 0:
        return req.startTimestamp;
      case 1:
        return req.endTimestamp;
      case 2:
        return WrapAdd(req.startTimestamp, static_cast<int64_t>((static_cast<uint64_t>(req.endTimestamp) -
                                                                 static_cast<uint64_t>(req.startTimestamp)) /
                                                                2));
      default: {
        const int64_t t = TimeBack(mIn.U8());
        return t >= req.startTimestamp && t <= req.endTimestamp ? t : req.endTimestamp;
      }
    }
  }

  void GetTag(const TagInputInfo& req) {
    TagInputInfo* input = Record<TagInputInfo>();
    *input = req;
    GetTagParam* param = Record<GetTagParam>();
    *param = GetTagParam{};
    param->inputInfo = input;
    param->outputInfo = Record<TagOutputInfo>();
    VimoraTagGetTag(mHandle, param, sizeof(GetTagParam));
  }

  // Frame times back to an earlier clip (its frames then repeat its times),
  // or to the edges of int64.
  void TimeTravel() {
    const uint8_t sel = mIn.U8();
    const std::size_t known = std::min(mWindowCount, kWindowHistory);
    switch (sel % 5) {
      case 0:
        if (known != 0) {
          const TagInputInfo& w = mWindows[(mWindowCount - 1 - mIn.U8() % known) % kWindowHistory];
          mRecord.frameTime = WrapAdd(w.startTimestamp, -1);
        }
        break;
      case 1:
        mRecord.frameTime = mIn.Raw<int64_t>();
        break;
      case 2:
        mRecord.frameTime = INT64_MAX - mIn.U8();
        break;
      case 3:
        mRecord.frameTime = INT64_MIN + mIn.U8();
        break;
      default:
        mRecord.frameTime = WrapAdd(TimeBack(mIn.U8()), -1);
        break;
    }
  }

  // ---- calls a faulty caller makes ----

  void Misuse() {
    const uint8_t sel = mIn.U8();
    static const uint64_t kWrongSizes[] = {0, 1, 31, 33, 34, 32, 64, UINT64_MAX, 1ull << 32};
    const uint64_t wrongSize = kWrongSizes[(sel >> 4) % 9];
    switch (sel % 14) {
      case 0: {
        void* handle = nullptr;
        InitParam* param = Record<InitParam>();
        param->configPath = mConfigPath.c_str();
        if (VimoraTagInit(&handle, param, wrongSize == sizeof(InitParam) ? 31 : wrongSize) == 0 &&
            handle != nullptr) {
          VimoraTagDeinit(&handle);
        }
        break;
      }
      case 1: {
        void* handle = nullptr;
        VimoraTagInit(&handle, nullptr, sizeof(InitParam));
        VimoraTagInit(nullptr, Record<InitParam>(), sizeof(InitParam));
        break;
      }
      case 2: {
        void* handle = nullptr;
        InitParam* param = Record<InitParam>();
        param->configPath = (sel & 16) != 0 ? nullptr : "/nonexistent/vimoratag_config.xml";
        if (VimoraTagInit(&handle, param, sizeof(InitParam)) == 0 && handle != nullptr) {
          VimoraTagDeinit(&handle);
        }
        break;
      }
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        MisuseProcess(sel % 14 - 3, wrongSize);
        break;
      case 8:
      case 9:
      case 10:
        MisuseGetTag(sel % 14 - 8, wrongSize);
        break;
      case 11:
        VimoraTagReset(nullptr);
        break;
      case 12: {
        void* handle = nullptr;
        VimoraTagDeinit(&handle);
        VimoraTagDeinit(nullptr);
        break;
      }
      default:
        if (std::strcmp(GetVersion(), "VimoraTag Version V1.2") != 0) {
          std::abort();
        }
        break;
    }
  }

  void MisuseProcess(int kind, uint64_t wrongSize) {
    FitImage();
    FrameInputInfo* input = Record<FrameInputInfo>();
    std::memcpy(input, &mRecord, sizeof(mRecord));
    ProcessParam* param = Record<ProcessParam>();
    *param = ProcessParam{};
    param->inputInfo = input;
    param->outputInfo = Record<FrameOutputInfo>();
    switch (kind) {
      case 0:
        VimoraTagProcess(mHandle, param, wrongSize == sizeof(ProcessParam) ? 32 : wrongSize);
        VimoraTagProcess(nullptr, param, sizeof(ProcessParam));
        break;
      case 1:
        VimoraTagProcess(mHandle, nullptr, sizeof(ProcessParam));
        break;
      case 2:
        param->inputInfo = nullptr;
        VimoraTagProcess(mHandle, param, sizeof(ProcessParam));
        break;
      case 3:
        param->outputInfo = nullptr;
        VimoraTagProcess(mHandle, param, sizeof(ProcessParam));
        break;
      default:
        input->image.data = nullptr;
        VimoraTagProcess(mHandle, param, sizeof(ProcessParam));
        break;
    }
  }

  void MisuseGetTag(int kind, uint64_t wrongSize) {
    TagInputInfo* input = Record<TagInputInfo>();
    *input = TagInputInfo{};
    input->startTimestamp = input->endTimestamp = input->captureTimestamp = TimeBack(0);
    GetTagParam* param = Record<GetTagParam>();
    *param = GetTagParam{};
    param->inputInfo = input;
    param->outputInfo = Record<TagOutputInfo>();
    switch (kind) {
      case 0:
        VimoraTagGetTag(mHandle, param, wrongSize == sizeof(GetTagParam) ? 33 : wrongSize);
        VimoraTagGetTag(nullptr, param, sizeof(GetTagParam));
        break;
      case 1:
        VimoraTagGetTag(mHandle, nullptr, sizeof(GetTagParam));
        param->inputInfo = nullptr;
        VimoraTagGetTag(mHandle, param, sizeof(GetTagParam));
        break;
      default:
        param->outputInfo = nullptr;
        VimoraTagGetTag(mHandle, param, sizeof(GetTagParam));
        break;
    }
  }

  FuzzInput& mIn;
  void* mHandle = nullptr;
  std::string mConfigPath;
  bool mDumped = false;
  FrameInputInfo mRecord;
  ImageBuffer mImage;
  uint8_t mSeed = 0;
  uint64_t mLargeImageBytes = 0;
  int mFrames = 0;
  int64_t mTimes[kTimeHistory] = {};
  TagInputInfo mWindows[kWindowHistory] = {};
  std::size_t mWindowCount = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Program program(in);
  program.Run();
  return 0;
}
