#include "tools/vimoratag/photos/best_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// Debian's Exiv2 0.27 declares its handles as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/write_all.h"
#include "tools/vimoratag/photos/capture_time.h"
#include "tools/vimoratag/photos/photo_timing.h"
#include "tools/vimoratag/report/report_image.h"
#include "tools/vimoratag/video/video_decoder.h"

namespace vimoratag_tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "vimoratag photos";
// A frame larger than this is refused before its buffer is allocated (a
// damaged header may claim any size); phones record at most 8K.
constexpr uint64_t kMaxFramePixels = uint64_t{8192} * 8192;
// Files are read up to this size for their video and EXIF.
constexpr uint64_t kMaxFileBytes = uint64_t{2} << 30;
constexpr int kJpegQuality = 92;

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes) {
    error = "cannot read the file (too large or not a regular file)";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read the whole file";
    return false;
  }
  return true;
}

// The clip decoded at its own upright size (made even, as NV12 needs) up to
// the wanted frame; the frame is checked by its time too, so that a file
// changed since the run's pass cannot give another frame unnoticed.
bool DecodeFrame(const PhotoEntry& entry, size_t frame, int64_t frameMs, std::vector<uint8_t>& nv12,
                 FrameSize& size, int64_t& firstMs, std::string& error) {
  VideoDecoder decoder;
  std::vector<uint8_t> bytes;
  bool opened = false;
  if (entry.where.form == PhotoForm::kPair) {
    opened = decoder.Open(entry.file.pairVideo);
  } else {
    if (!ReadWhole(entry.file.path, bytes, error)) return false;
    if (entry.where.offset > bytes.size() || entry.where.length > bytes.size() - entry.where.offset) {
      error = "the video's bytes lie outside the file (it changed since it was read)";
      return false;
    }
    opened = decoder.OpenBytes("at byte " + std::to_string(entry.where.offset),
                               bytes.data() + entry.where.offset, entry.where.length);
  }
  if (!opened) {
    error = decoder.Error();
    return false;
  }
  const FrameSize source = decoder.SourceSize();
  size.width = source.width & ~1u;
  size.height = source.height & ~1u;
  if (size.width < 2 || size.height < 2 || uint64_t{size.width} * size.height > kMaxFramePixels) {
    error = "the video's size " + std::to_string(source.width) + "x" + std::to_string(source.height) +
            " cannot be written";
    return false;
  }
  decoder.SetOutputSize(size);
  nv12.resize(uint64_t{size.width} * size.height * 3 / 2);
  DecodedFrame decoded;
  int64_t first = 0;
  for (size_t k = 0; k <= frame; ++k) {
    if (!decoder.Next(nv12.data(), decoded)) {
      error = "the clip ends before frame " + std::to_string(frame) +
              (decoder.Error().empty() ? "" : ": " + decoder.Error());
      return false;
    }
    if (k == 0) first = decoded.timeMs;
  }
  firstMs = first;
  if (decoded.timeMs - first != frameMs) {
    error = "frame " + std::to_string(frame) + " is at " + std::to_string(decoded.timeMs - first) +
            " ms now, not at " + std::to_string(frameMs) + " ms (the file changed)";
    return false;
  }
  return true;
}

// Moves one capture time field (with its sub-second field) by `deltaMs`;
// a field that is absent or no date stays as it is.
void MoveTime(Exiv2::ExifData& exif, const char* dateKey, const char* subKey, int64_t deltaMs) {
  const auto date = exif.findKey(Exiv2::ExifKey(dateKey));
  if (date == exif.end()) return;
  const auto sub = exif.findKey(Exiv2::ExifKey(subKey));
  int64_t ms = 0;
  if (!ParseExifTime(date->toString(), sub == exif.end() ? "" : sub->toString(), ms)) return;
  std::string dateTime, subSeconds;
  if (!ExifTimeFields(ms + deltaMs, dateTime, subSeconds)) return;
  exif[dateKey] = dateTime;
  exif[subKey] = subSeconds;
}

// The still's EXIF made the frame's: moved times, upright, its own size.
void AdaptExif(Exiv2::ExifData& exif, FrameSize size, int64_t deltaMs) {
  MoveTime(exif, "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", deltaMs);
  MoveTime(exif, "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized", deltaMs);
  MoveTime(exif, "Exif.Image.DateTime", "Exif.Photo.SubSecTime", deltaMs);
  exif["Exif.Image.Orientation"] = uint16_t{1};
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(size.width);
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(size.height);
  Exiv2::ExifThumb(exif).erase();
}

// The JPEG with the still's EXIF in it; false with `error` when the still's
// EXIF cannot be read or written (the caller then writes the bare frame).
bool CopyExif(const std::string& stillPath, FrameSize size, int64_t deltaMs, std::vector<uint8_t>& jpeg,
              std::string& error) {
  std::vector<uint8_t> still;
  if (!ReadWhole(stillPath, still, error)) return false;
  try {
    Exiv2::Image::AutoPtr source = Exiv2::ImageFactory::open(still.data(), static_cast<long>(still.size()));
    if (source.get() == nullptr) {
      error = "not an image Exiv2 reads";
      return false;
    }
    source->readMetadata();
    Exiv2::ExifData exif = source->exifData();
    if (exif.empty()) return true;
    AdaptExif(exif, size, deltaMs);
    Exiv2::Image::AutoPtr frame = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    if (frame.get() == nullptr) {
      error = "Exiv2 does not read the frame's JPEG";
      return false;
    }
    frame->setExifData(exif);
    frame->writeMetadata();
    Exiv2::BasicIo& io = frame->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
    if (written.size_ <= 0) {
      error = "Exiv2 wrote nothing";
      return false;
    }
    jpeg.assign(written.pData_, written.pData_ + written.size_);
    return true;
  } catch (const Exiv2::AnyError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

// How far the frame lies after the still's capture, in ms. The still was
// taken at the XMP's presentation time where there is one (a frame may lie
// between two frames' times, so its frame's time would be off by up to half
// a frame), else at the shutter frame.
int64_t FrameAfterStill(const PhotoEntry& entry, int64_t frameMs, int64_t shutterMs, int64_t firstMs) {
  // A timestamp beyond a day is no clip's and would only overflow.
  constexpr int64_t kDayUs = int64_t{86400} * 1000000;
  if (entry.where.shutterKnown && entry.where.shutterUs >= -kDayUs && entry.where.shutterUs <= kDayUs &&
      firstMs >= -kDayUs / 1000 && firstMs <= kDayUs / 1000) {
    return firstMs + frameMs - entry.where.shutterUs / 1000;
  }
  return frameMs - shutterMs;
}

enum class WriteResult { kWritten, kExists, kFailed };

// Creates `path` only when nothing is there (O_EXCL: no race with another
// writer either), and removes a file left half-written.
WriteResult WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return WriteResult::kExists;
    error = std::string("cannot create it: ") + std::strerror(errno);
    return WriteResult::kFailed;
  }
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    error = std::string("cannot write it: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return WriteResult::kFailed;
  }
  if (::close(fd) != 0) {
    error = std::string("cannot write it: ") + std::strerror(errno);
    ::unlink(path.c_str());
    return WriteResult::kFailed;
  }
  return WriteResult::kWritten;
}

std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

}  // namespace

bool PrepareExportFolder(const std::string& dir, std::string& error) {
  if (!JpegBuiltIn()) {
    error = "--export-best: this vimoratag was built without libjpeg-turbo's TurboJPEG (libturbojpeg0-dev)";
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    error = "--export-best " + ForMessage(dir, 240) + ": not a folder that can be made (" +
            (ec ? ec.message() : std::string("a file is in the way")) + ")";
    return false;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "--export-best " + ForMessage(dir, 240) + ": cannot write into it: " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string BestFileName(const std::string& photoPath) {
  std::string name = fs::path(photoPath).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.size() > 3 && Lower(name.substr(name.size() - 3)) == ".mp") name.erase(name.size() - 3);
  return name + "_best.jpg";
}

void ExportBestFrame(const PhotoEntry& entry, size_t frame, int64_t frameMs, int64_t shutterMs,
                     const std::string& dir, ExportCounts& counts) {
  const std::string path = (fs::path(dir) / BestFileName(entry.file.path)).string();
  const std::string photo = ForMessage(entry.file.path, 240);
  std::error_code ec;
  // Checked before decoding to save the work; WriteNew checks again.
  if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec) {
    Message(photo + ": warning: --export-best: " + ForMessage(path, 240) + " exists; not overwritten");
    ++counts.existing;
    return;
  }
  std::vector<uint8_t> nv12;
  FrameSize size;
  int64_t firstMs = 0;
  std::string error;
  if (!DecodeFrame(entry, frame, frameMs, nv12, size, firstMs, error)) {
    Message(photo + ": --export-best: the best frame cannot be decoded: " + error);
    ++counts.failed;
    return;
  }
  std::vector<uint8_t> jpeg =
      EncodeJpegNv12(nv12.data(), nv12.size(), size.width, size.height, size.width, kJpegQuality);
  if (jpeg.empty()) {
    Message(photo + ": --export-best: the frame cannot be encoded (" +
            (JpegBuiltIn() ? "TurboJPEG failed" : "this build has no JPEG encoder") + ")");
    ++counts.failed;
    return;
  }
  if (!CopyExif(entry.file.path, size, FrameAfterStill(entry, frameMs, shutterMs, firstMs), jpeg, error)) {
    Message(photo + ": warning: --export-best: the still's EXIF is not copied: " + ForMessage(error));
  }
  switch (WriteNew(path, jpeg, error)) {
    case WriteResult::kWritten:
      ++counts.written;
      break;
    case WriteResult::kExists:
      Message(photo + ": warning: --export-best: " + ForMessage(path, 240) + " exists; not overwritten");
      ++counts.existing;
      break;
    case WriteResult::kFailed:
      Message(photo + ": --export-best: " + ForMessage(path, 240) + ": " + error);
      ++counts.failed;
      break;
  }
}

void NoBestFrame(const std::string& photoPath, ExportCounts& counts) {
  Message(ForMessage(photoPath, 240) + ": warning: --export-best: the library named no best frame");
  ++counts.unnamed;
}

void PrintExportCounts(const ExportCounts& counts, const std::string& dir) {
  std::fprintf(
      stderr,
      "%s: best frames written %lld, not overwritten %lld, without a best frame %lld, failed %lld -> %s\n",
      kName, static_cast<long long>(counts.written), static_cast<long long>(counts.existing),
      static_cast<long long>(counts.unnamed), static_cast<long long>(counts.failed),
      ForMessage(dir, 240).c_str());
}

}  // namespace vimoratag_tool

#pragma GCC diagnostic pop
