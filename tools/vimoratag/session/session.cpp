/*
 * Turns session input into SessionEvent values, one for each successful Next call, from either of
 * two sources: JSON lines or raw NV12 frames. SessionReader checks a line's syntax, duplicate
 * keys, key names and event count before the field parsers and the image loader fill the event.
 * Nv12VideoSource builds its events itself: a frame for each full buffer read and a tag after each
 * clip. Open must succeed before Next is called. In both classes a failure leaves its text in
 * mError, and the status of Next tells an event, the end of input and an error apart.
 */
#include "tools/vimoratag/session/session.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/session/session_fields.h"

namespace vimoratag_tool {

namespace {

using nlohmann::json;

// "/a/run.jsonl" gives "/a", "/run.jsonl" gives "/", and a bare "run.jsonl" gives an empty string.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An empty text is blank too, and "\r" counts as space so that empty lines of a file with CRLF
// endings are skipped.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

// nlohmann reports "[json.exception.parse_error.101] parse error at line 1,
// column 7: ..."; the session line is known already, the column is what helps.
std::string DescribeParseError(const json::parse_error& e) {
  const std::string what = e.what();
  const auto column = what.find("column ");
  // nlohmann quotes the bytes it last read as they are; a binary file's bytes
  // must not reach the terminal.
  return "invalid JSON at " + ForTerminal(column == std::string::npos ? what : what.substr(column), 200);
}

// The JSON reader keeps the last of two equal keys; a session must not lose
// the first one unnoticed, so a SAX pass finds duplicates with their path.
class DuplicateKeyFinder : public nlohmann::json_sax<json> {
 public:
  const std::string& Duplicate() const { return mDuplicate; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    mLevels.push_back(Level{true, {}, 0, ""});
    return true;
  }
  bool key(string_t& name) override {
    Level& level = mLevels.back();
    // insert() reports whether the key was new in this object; equal keys in different objects are
    // fine, since each level has its own set. Returning false stops the parse at the first
    // duplicate.
    if (!level.keys.insert(name).second) {
      const std::string outer = PathOfOuterLevels();
      mDuplicate = outer.empty() ? name : outer + "." + name;
      return false;
    }
    level.current = name;
    return true;
  }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override {
    mLevels.push_back(Level{false, {}, 0, ""});
    return true;
  }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // One open object or array: an object uses `keys` and `current`, the key being read; an array
  // uses `index`, the number of elements already finished.
  struct Level {
    bool object;
    std::set<std::string> keys;
    std::size_t index;
    std::string current;
  };
  // Where the innermost object sits: keys and indices of the levels around it.
  std::string PathOfOuterLevels() const {
    std::string path;
    // The innermost level is left out because key() appends the duplicate name itself. In
    // {"a":[5,{"b":1,"b":2}]} the outer levels give "a" and "[1]", so the duplicate is reported as
    // "a[1].b".
    for (std::size_t i = 0; i + 1 < mLevels.size(); ++i) {
      const Level& level = mLevels[i];
      if (level.object) {
        if (!level.current.empty()) path += (path.empty() ? "" : ".") + level.current;
      } else {
        path += "[" + std::to_string(level.index) + "]";
      }
    }
    return path;
  }
  bool Value() {
    // Only arrays count their values; the index then points at the element that comes next.
    if (!mLevels.empty() && !mLevels.back().object) ++mLevels.back().index;
    return true;
  }
  bool Leave() {
    // The pop must come first: the closed object or array is itself one value of the level around
    // it, and that level's index has to advance.
    mLevels.pop_back();
    return Value();
  }

  std::vector<Level> mLevels;
  std::string mDuplicate;
};

}  // namespace

bool SessionReader::Open(const std::string& path) {
  mLine = 0;
  if (path == "-") {
    mPath = "<stdin>";
    mDir.clear();
    mIn = &std::cin;
    return true;
  }
  mPath = path;
  mDir = DirectoryOf(path);
  // Checked separately because opening a directory for reading can succeed on Linux and fail only
  // at the first read.
  if (IsDirectory(path)) {
    mError = "cannot read session \"" + path + "\": is a directory";
    return false;
  }
  mFile.open(path, std::ios::binary);
  if (!mFile) {
    mError = "cannot open session \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  mIn = &mFile;
  return true;
}

ReadStatus SessionReader::Next(SessionEvent& event) {
  std::string text;
  while (std::getline(*mIn, text)) {
    // Blank lines are counted before they are skipped, so the numbers in messages match the file.
    ++mLine;
    if (IsBlank(text)) continue;
    return ParseLine(text, event);
  }
  if (mIn->bad()) {
    // mLine counts the lines read so far, so the failure lies in the one after it.
    mError = mPath + ":" + std::to_string(mLine + 1) + ": read error";
    return ReadStatus::kError;
  }
  return ReadStatus::kEnd;
}

ReadStatus SessionReader::ParseLine(const std::string& text, SessionEvent& event) {
  // Sets mError to "path:line: key: message", without the key part when `key` is empty, and
  // returns kError so that call sites can return its result directly.
  const auto fail = [&](const std::string& key, const std::string& message) {
    mError =
        mPath + ":" + std::to_string(mLine) + ": " + (key.empty() ? "" : ForMessage(key) + ": ") + message;
    return ReadStatus::kError;
  };
  json line;
  try {
    line = json::parse(text);
  } catch (const json::parse_error& e) {
    return fail("", DescribeParseError(e));
  } catch (const json::out_of_range& e) {
    // A number beyond a double ("1e400") is no parse error to the reader.
    const std::string what = e.what();
    const auto bracket = what.find("] ");
    return fail("", "invalid JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2)));
  }
  DuplicateKeyFinder finder;
  // The text has already parsed, so this second pass matters only for the duplicate it may have
  // found.
  if (!json::sax_parse(text, &finder) && !finder.Duplicate().empty())
    return fail(finder.Duplicate(), "duplicate key");
  if (!line.is_object()) {
    return fail("", std::string("expected one event object per line, got ") + line.type_name());
  }
  for (auto it = line.begin(); it != line.end(); ++it) {
    const std::string& key = it.key();
    if (key != "frame" && key != "tag" && key != "reset" && key != "heatEscape")
      return fail(key, "unknown key" + WhereKeyBelongs(key));
  }
  // Each count is 0 or 1, so the sum is the number of events on the line. "heatEscape" is no
  // event: a line with nothing else gets the "no event" message.
  const size_t events = line.count("frame") + line.count("tag") + line.count("reset");
  if (events != 1) {
    return fail("", events == 0 ? "no event: expected one of frame, tag or reset"
                                : "a line holds one event, got several of frame, tag and reset");
  }
  // Cleared so that no field of the caller's previous event survives into this one.
  event = SessionEvent{};
  event.line = mLine;
  if (line.count("heatEscape") != 0) {
    if (line.count("frame") == 0) return fail("heatEscape", "belongs to a frame event");
    std::string message;
    if (!ParseByteValue(line["heatEscape"], event.heatEscape, message)) return fail("heatEscape", message);
  }
  FieldError error;
  if (line.count("tag") != 0) {
    event.kind = EventKind::kTag;
    // error.key is relative to the record, so the prefix makes it a full path such as "tag.x"; an
    // empty key blames the record as a whole.
    if (!ParseTagRecord(line["tag"], event.tag, error))
      return fail("tag" + (error.key.empty() ? "" : "." + error.key), error.message);
    return ReadStatus::kEvent;
  }
  if (line.count("reset") != 0) {
    event.kind = EventKind::kReset;
    const json& reset = line["reset"];
    if (!reset.is_object()) return fail("reset", std::string("expected {}, got ") + reset.type_name());
    if (!reset.empty()) {
      return fail("reset." + reset.begin().key(), "unknown key" + WhereKeyBelongs(reset.begin().key()));
    }
    return ReadStatus::kEvent;
  }
  event.kind = EventKind::kFrame;
  FrameImageRequest image;
  if (!ParseFrameRecord(line["frame"], event.frame, image, error)) {
    return fail("frame" + (error.key.empty() ? "" : "." + error.key), error.message);
  }
  if (image.data == nullptr) return ReadStatus::kEvent;  // a null image, as a faulty caller would pass
  ImageGeometry geometry;
  geometry.w = event.frame.image.w;
  geometry.h = event.frame.image.h;
  geometry.stridew = event.frame.image.stridew;
  uint8_t* data = nullptr;
  ImageError imageError;
  // The loader gets the session's folder along with the data description; mDir is empty for
  // standard input and for a path without a slash.
  if (!mImages.Load(*image.data, mDir, geometry, data, imageError)) {
    return fail("frame.image.data" + (imageError.key.empty() ? "" : "." + imageError.key),
                imageError.message);
  }
  event.frame.image.data = data;
  // Without "ds" the size is that of the frame. A given value is kept, even a smaller one, but may
  // not exceed the buffer, or the library would be told of bytes that are not there.
  if (!image.dsGiven) {
    event.frame.image.ds = geometry.FrameBytes();
  } else if (event.frame.image.ds > geometry.BufferBytes()) {
    return fail("frame.image.ds", "value " + std::to_string(event.frame.image.ds) +
                                      " is larger than the image buffer of " +
                                      std::to_string(geometry.BufferBytes()) + " bytes");
  }
  return ReadStatus::kEvent;
}

// Accepts "1920x1080" and refuses "x1080", "1920x", signs, spaces and a second "x". The outputs
// may already be set when the result is false, so use them only on true.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  const auto x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x);
  const std::string h = text.substr(x + 1);
  // The digit check and the limit of 5 digits keep std::stoul from throwing and the values within
  // 32 bits.
  if (w.find_first_not_of("0123456789") != std::string::npos ||
      h.find_first_not_of("0123456789") != std::string::npos || w.size() > 5 || h.size() > 5) {
    return false;
  }
  width = static_cast<uint32_t>(std::stoul(w));
  height = static_cast<uint32_t>(std::stoul(h));
  // NV12 has one chroma pair for each 2x2 block of pixels, so both sides must be even.
  return width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0;
}

Nv12VideoSource::~Nv12VideoSource() {
  // stdin belongs to the process; only a file opened by OpenFile is closed.
  if (mFile != nullptr && mFile != stdin) std::fclose(mFile);
}

bool Nv12VideoSource::Open(const Nv12Options& options) {
  mOptions = options;
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(options.fps > 0.0) || !std::isfinite(options.fps)) {
    mError = "--fps must be a positive number";
    return false;
  }
  if (options.clipFrames < 1 || options.clipFrames > 120) {
    // The analyzer keeps the last 120 frames; a longer clip would lose its start.
    mError = "--clip-every must lie in 1..120, the frames the analyzer keeps";
    return false;
  }
  ImageGeometry geometry;
  geometry.w = options.width;
  geometry.h = options.height;
  // The stride equals the width: rows in the stream follow each other without padding.
  geometry.stridew = options.width;
  mFrameSize = geometry.FrameBytes();
  // This also protects the modulo and divisions by mFrameSize in OpenFile.
  if (mFrameSize == 0) {
    mError = "--size gives frames of 0 bytes";
    return false;
  }
  if (options.path == "-") {
    mName = "standard input";
    mFile = stdin;
  } else if (!OpenFile()) {
    return false;
  }
  // One frame's worth, reused for each read.
  mBuffer.reset(new uint8_t[mFrameSize]);
  return true;
}

namespace {

// The --size values a file of `bytes` could have been written with.
std::string SizesDividing(uint64_t bytes) {
  const std::vector<FrameSize> sizes = Nv12SizesDividing(bytes);
  if (sizes.empty()) return "no common size divides it";
  // The largest first, which a recording is likelier to have; a few of them.
  constexpr size_t kShown = 8;
  std::string text = "sizes that divide it:";
  for (size_t i = 0; i < sizes.size() && i < kShown; ++i) {
    // Walks the list from its end: with 10 sizes it shows indices 9 down to 2 and then " ...".
    const FrameSize size = sizes[sizes.size() - 1 - i];
    text += " " + std::to_string(size.width) + "x" + std::to_string(size.height);
  }
  if (sizes.size() > kShown) text += " ...";
  return text;
}

}  // namespace

// A file's size is known up front: a size that is no whole number of frames
// is refused before the first frame.
bool Nv12VideoSource::OpenFile() {
  const std::string& path = mOptions.path;
  mName = "\"" + path + "\"";
  if (IsDirectory(path)) {
    mError = "cannot read \"" + path + "\": is a directory";
    return false;
  }
  mFile = std::fopen(path.c_str(), "rb");
  if (mFile == nullptr) {
    mError = "cannot open \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // The size checks below need a regular file. For other input Next finds an empty stream or a
  // partial last frame while reading.
  if (fstat(fileno(mFile), &info) != 0 || !S_ISREG(info.st_mode)) return true;  // a pipe or device streams
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size == 0) {
    mError = mName + " holds no frames";
    return false;
  }
  // For example, 1000000 bytes with frames of 460800 bytes are refused as 2 frames and 78400 bytes
  // over.
  if (size % mFrameSize != 0) {
    mError = mName + " holds " + std::to_string(size) + " bytes, not a whole number of " +
             std::to_string(mOptions.width) + "x" + std::to_string(mOptions.height) + " NV12 frames of " +
             std::to_string(mFrameSize) + " bytes: " + std::to_string(size / mFrameSize) +
             (size / mFrameSize == 1 ? " frame and " : " frames and ") + std::to_string(size % mFrameSize) +
             " bytes over; " + SizesDividing(size);
    return false;
  }
  return true;
}

int64_t Nv12VideoSource::FrameTime(int64_t index) const {
  // Milliseconds computed from the index each time, so rounding does not add up: at 30 fps frames
  // 1, 2 and 3 fall at 33, 67 and 100.
  return std::llround(static_cast<double>(index) * 1000.0 / mOptions.fps);
}

void Nv12VideoSource::MakeTag(SessionEvent& event) {
  // The clip covers mClipStart to mNext - 1, both included. With frames 0 to 29 at 30 fps the tag
  // starts at 0, ends at 967 and has its capture time at the middle frame, 14, which is 467.
  const int64_t last = mNext - 1;
  event.kind = EventKind::kTag;
  event.line = mNext;
  event.tag.id = mTagId++;
  event.tag.startTimestamp = FrameTime(mClipStart);
  event.tag.endTimestamp = FrameTime(last);
  event.tag.captureTimestamp = FrameTime(mClipStart + (last - mClipStart) / 2);
  // The next clip begins right after this one, so clips neither overlap nor leave gaps.
  mClipStart = mNext;
  mTagDue = false;
}

ReadStatus Nv12VideoSource::Next(SessionEvent& event) {
  event = SessionEvent{};
  // A due tag goes out before the next read, so it directly follows the last frame of its clip.
  if (mTagDue) {
    MakeTag(event);
    return ReadStatus::kEvent;
  }
  if (mEnded) return ReadStatus::kEnd;
  const size_t got = std::fread(mBuffer.get(), 1, mFrameSize, mFile);
  if (got != mFrameSize) {
    // fread returns a short count for both an error and the end of input; ferror tells them apart,
    // and bytes left over at the end mean a cut-off frame.
    if (std::ferror(mFile) != 0) {
      mError = mName + ": cannot read frame " + std::to_string(mNext) + ": " + std::strerror(errno);
      return ReadStatus::kError;
    }
    if (got != 0) {
      mError = mName + " ends inside frame " + std::to_string(mNext) + ": " + std::to_string(got) + " of " +
               std::to_string(mFrameSize) + " bytes";
      return ReadStatus::kError;
    }
    // Remembered so that the call after the last clip's tag returns kEnd without reading again.
    mEnded = true;
    if (mNext == 0) {
      mError = mName + " holds no frames";
      return ReadStatus::kError;
    }
    // The shorter last clip.
    if (mNext == mClipStart) return ReadStatus::kEnd;
    // With clips of 30, a stream of 70 frames gets a third tag here for its last 10; one of 60 has
    // had both tags already and ends above.
    MakeTag(event);
    return ReadStatus::kEvent;
  }
  event.kind = EventKind::kFrame;
  // Frames count from 1 here; a tag's line is then the number of its clip's last frame.
  event.line = mNext + 1;
  event.frame.frameTime = FrameTime(mNext);
  // The mask keeps the number non-negative: after 2147483647 it goes back to 0.
  event.frame.frameNumber = static_cast<int32_t>(mNext & INT32_MAX);
  // The event points into the shared buffer, which the next read overwrites, so its pixels must be
  // used before Next is called again.
  event.frame.image.data = mBuffer.get();
  event.frame.image.ds = mFrameSize;
  event.frame.image.w = mOptions.width;
  event.frame.image.h = mOptions.height;
  event.frame.image.stridew = mOptions.width;
  ++mNext;
  // Compared after the increment, so with clipFrames at 1 every frame is followed by a tag.
  mTagDue = mNext - mClipStart == mOptions.clipFrames;
  return ReadStatus::kEvent;
}

}  // namespace vimoratag_tool
