#include "tools/vimoratag/photos/photo_clip.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/vimoratag/photos/photo_timing.h"
#include "tools/vimoratag/video/detections.h"
#include "tools/vimoratag/video/tracker.h"
#include "tools/vimoratag/video/video_decoder.h"
#ifdef VIMORATAG_HAVE_DETECTORS
#include "tools/vimoratag/video/detection_queue.h"
#endif

namespace vimoratag_tool {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsStill(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".jpg" || ext == ".jpeg" || ext == ".heic" || ext == ".heif" || ext == ".avif";
}

bool IsMov(const fs::path& path) { return Lower(path.extension().string()) == ".mov"; }

// The .MOV beside a still (any case of the extension), or "".
std::string PairOf(const fs::path& still) {
  for (const char* ext : {".MOV", ".mov", ".Mov"}) {
    fs::path video = still;
    video.replace_extension(ext);
    std::error_code ec;
    if (fs::is_regular_file(video, ec)) return video.string();
  }
  return "";
}

bool HasStillBeside(const fs::path& mov) {
  for (const char* ext :
       {".jpg", ".JPG", ".jpeg", ".JPEG", ".heic", ".HEIC", ".heif", ".HEIF", ".avif", ".AVIF"}) {
    fs::path still = mov;
    still.replace_extension(ext);
    std::error_code ec;
    if (fs::is_regular_file(still, ec)) return true;
  }
  return false;
}

void Consider(const fs::path& path, std::vector<PhotoFile>& files, int64_t& others) {
  if (IsStill(path)) {
    files.push_back(PhotoFile{path.string(), PairOf(path)});
  } else if (!(IsMov(path) && HasStillBeside(path))) {
    ++others;  // a pair's .MOV is read with its still
  }
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    problem = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const std::streamoff size = file.tellg();
  bytes.resize(static_cast<size_t>(size));
  file.seekg(0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    problem = "cannot read the whole file";
    return false;
  }
  return true;
}

}  // namespace

void CollectPhotoFiles(const std::vector<std::string>& paths, std::vector<PhotoFile>& files, int64_t& others,
                       std::vector<std::string>& problems) {
  for (const std::string& given : paths) {
    std::error_code ec;
    const fs::file_status status = fs::status(given, ec);
    if (ec || !fs::exists(status)) {
      problems.push_back(given + ": no such file or folder");
      continue;
    }
    if (!fs::is_directory(status)) {
      Consider(given, files, others);
      continue;
    }
    std::vector<fs::path> found;
    fs::recursive_directory_iterator it(given, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    if (ec) problems.push_back(given + ": cannot search the folder: " + ec.message());
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) Consider(path, files, others);
  }
}

PhotoEntry InspectPhoto(const PhotoFile& file) {
  PhotoEntry entry;
  entry.file = file;
  std::vector<uint8_t> bytes;
  if (!ReadFile(file.path, bytes, entry.where.problem)) {
    entry.where.form = PhotoForm::kMotionPhoto;  // counted as faulty, not skipped
    return entry;
  }
  entry.meta = ReadPhotoMetadata(bytes.data(), bytes.size());
  entry.where = LocateVideo(entry.meta.xmp, bytes.data(), bytes.size());
  if (entry.where.form == PhotoForm::kNone && !file.pairVideo.empty()) {
    entry.where = VideoLocation{};
    entry.where.form = PhotoForm::kPair;
  }
  return entry;
}

PhotoClip DecodePhotoClip(const PhotoEntry& entry, FrameSize size, DetectionPool* detectors,
                          DetectMode mode) {
  PhotoClip clip;
  VideoDecoder decoder;
  std::vector<uint8_t> bytes;
  bool opened = false;
  if (entry.where.form == PhotoForm::kPair) {
    opened = decoder.Open(entry.file.pairVideo);
  } else {
    if (!ReadFile(entry.file.path, bytes, clip.problem)) return clip;
    if (entry.where.offset > bytes.size() || entry.where.length > bytes.size() - entry.where.offset) {
      clip.problem = "the video's bytes lie outside the file (it changed while it was read)";
      return clip;
    }
    opened = decoder.OpenBytes("at byte " + std::to_string(entry.where.offset),
                               bytes.data() + entry.where.offset, entry.where.length);
  }
  if (!opened) {
    clip.problem = decoder.Error();
    return clip;
  }
  const FrameSize source = decoder.SourceSize();
  clip.size = size.width != 0 ? size : SizeForLibrary(source);
  if (clip.size.width == 0) {
    clip.problem = "the video is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                   ": no frame size of its aspect fits the library (" + DescribeSizeLimit(source) + ")";
    return clip;
  }
  decoder.SetOutputSize(clip.size);
  clip.frameBytes = uint64_t{clip.size.width} * clip.size.height * 3 / 2;
  std::vector<int64_t> decodedTimes;
  for (;;) {
    clip.pixels.resize(clip.pixels.size() + clip.frameBytes);
    DecodedFrame frame;
    if (!decoder.Next(clip.pixels.data() + clip.pixels.size() - clip.frameBytes, frame)) {
      clip.pixels.resize(clip.pixels.size() - clip.frameBytes);
      break;
    }
    decodedTimes.push_back(frame.timeMs);
  }
  clip.dropped = decoder.DroppedFrames();
  if (decodedTimes.empty()) {
    clip.problem = decoder.Error().empty() ? "the video holds no frame that could be decoded"
                                           : "the video cannot be decoded: " + decoder.Error();
    return clip;
  }
  // Shrinks the buffer to the frames (it grew one frame at a time).
  clip.pixels.shrink_to_fit();
  const int64_t first = decodedTimes.front();
  for (const int64_t t : decodedTimes) clip.times.push_back(t - first);
  if (entry.where.shutterKnown) {
    clip.shutterFromXmp = true;
    clip.shutter = NearestFrame(decodedTimes, entry.where.shutterUs / 1000);
  } else {
    clip.shutter = NearestFrame(decodedTimes, (decodedTimes.front() + decodedTimes.back()) / 2);
  }
  clip.records.assign(decodedTimes.size(), FrameInputInfo{});
  if (detectors != nullptr) {
#ifdef VIMORATAG_HAVE_DETECTORS
    RecordFiller filler;
    DetectionQueue queue(*detectors, mode, clip.size);
    for (size_t i = 0; i < decodedTimes.size(); ++i) queue.Push(clip.pixels.data() + i * clip.frameBytes);
    queue.Close();
    for (size_t i = 0; i < decodedTimes.size(); ++i) {
      FrameDetections found;
      queue.Take(found);
      filler.Fill(found, clip.size, clip.records[i]);
    }
#else
    (void)mode;
#endif
  }
  return clip;
}

}  // namespace vimoratag_tool
