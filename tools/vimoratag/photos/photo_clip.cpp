/*
 * Turns the paths given into photos, finds the video of each, and decodes that video into frames
 * for the library. CollectPhotoFiles walks folders and pairs stills with movies, and its PhotoFile
 * goes to InspectPhoto, which settles where the video lies: inside the still, or in the paired
 * movie. DecodePhotoClip takes that entry, opens the file again and fills a clip with frames,
 * times, shutter index and one record per frame. Failures travel as text in the results or in the
 * skipped and problem lists, so one bad file does not end the run.
 */
#include "tools/vimoratag/photos/photo_clip.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "tools/vimoratag/photos/mapped_file.h"
#include "tools/vimoratag/photos/paired_movie.h"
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
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char of a non-ASCII name can have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsStill(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".jpg" || ext == ".jpeg" || ext == ".heic" || ext == ".heif" || ext == ".avif";
}

bool IsMovie(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".mov" || ext == ".mp4";
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined counts as no regular file instead
  // of throwing.
  return fs::is_regular_file(path, ec);
}

// The movie beside a still (.MOV first, then .MP4, any usual case), or "".
std::string PairOf(const fs::path& still) {
  // The order of the list is the preference: with IMG_1.MOV and IMG_1.mp4 both beside IMG_1.HEIC,
  // the .MOV is returned.
  for (const char* ext : {".MOV", ".mov", ".Mov", ".MP4", ".mp4", ".Mp4"}) {
    fs::path video = still;
    video.replace_extension(ext);
    if (IsRegularFile(video)) return video.string();
  }
  return "";
}

// The still a movie is paired with, or "" (the same order as PairOf, so
// that a movie beside a still is its pair unless a .MOV came first).
bool IsPairedMovie(const fs::path& movie) {
  for (const char* ext :
       {".jpg", ".JPG", ".jpeg", ".JPEG", ".heic", ".HEIC", ".heif", ".HEIF", ".avif", ".AVIF"}) {
    fs::path still = movie;
    still.replace_extension(ext);
    // Asking PairOf back keeps both directions in agreement: IMG_1.MP4 is not called paired when
    // IMG_1.MOV is there to be chosen before it.
    if (IsRegularFile(still) && PairOf(still) == movie.string()) return true;
  }
  return false;
}

// Sorts one file named directly among the inputs. Its movie is looked up by name alone; content
// identifiers are compared only in PairFolder.
void Consider(const fs::path& path, std::vector<PhotoFile>& files, std::vector<SkippedFile>& skipped) {
  if (IsStill(path)) {
    files.push_back(PhotoFile{path.string(), PairOf(path)});
  } else if (IsMovie(path)) {
    skipped.push_back({path.string(), IsPairedMovie(path)
                                          ? "a pair's movie: it is read with its still, which was not given"
                                          : "a movie without a still of its name beside it"});
  } else {
    skipped.push_back({path.string(), "not a still (by its extension)"});
  }
}

// A folder's regular files, its sub-folders searched the same way, the
// targets of symbolic links included; a folder met again (a link back up
// the tree, or two links to one folder) is searched once.
class FolderWalk {
 public:
  FolderWalk(std::vector<fs::path>& found, std::vector<SkippedFile>& skipped,
             std::vector<SkippedFile>& problems)
      : mFound(found), mSkipped(skipped), mProblems(problems) {}

  void Walk(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
      mProblems.push_back(
          {folder.string(), std::string("cannot search the folder: ") + std::strerror(errno)});
      return;
    }
    // stat follows links, so device and inode name the real folder whatever path led to it. This
    // check is what ends the recursion when a link points back up the tree.
    if (!mSeen.insert({st.st_dev, st.st_ino}).second) {
      mSkipped.push_back({folder.string(), "a folder searched already (a symbolic link back to it)"});
      return;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      mProblems.push_back({folder.string(), "cannot search the folder: " + ec.message()});
      return;
    }
    std::vector<fs::path> entries;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
    // An error midway is reported, but the entries listed before it are still searched.
    if (ec) mProblems.push_back({folder.string(), "cannot search the folder: " + ec.message()});
    // Directory iteration has no fixed order; sorting makes the results, and which of two links to
    // a folder is followed, the same on each run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      std::error_code typeEc;
      const fs::file_status status = fs::status(entry, typeEc);
      if (fs::is_directory(status)) {
        Walk(entry);
      } else if (fs::is_regular_file(status)) {
        mFound.push_back(entry);
      } else {
        mSkipped.push_back(
            {entry.string(), typeEc ? "cannot be read: " + typeEc.message() : "not a regular file"});
      }
    }
  }

 private:
  std::vector<fs::path>& mFound;
  std::vector<SkippedFile>& mSkipped;
  std::vector<SkippedFile>& mProblems;
  // Lives as long as one walk. CollectPhotoFiles makes a new walk for each folder given, so
  // folders seen under one are not remembered for the next.
  std::set<std::pair<dev_t, ino_t>> mSeen;
};

// A folder's stills and movies paired: a still and a movie that carry the
// same content identifier, else a still and the movie of its stem (.MOV
// before .MP4) that no identifier took; the rest of the movies are skipped.
void PairFolder(const std::vector<fs::path>& stills, const std::vector<fs::path>& movies,
                std::vector<PhotoFile>& files, std::vector<SkippedFile>& skipped) {
  std::map<std::string, std::string> movieOfId;  // identifier -> movie
  std::map<std::string, MovieFacts> factsOf;     // movie -> what it says, read once
  // Movies already given to a still. A still gets a movie only if its insert here succeeds, so no
  // movie serves two stills.
  std::set<std::string> taken;
  // Without stills nothing can be paired, so the movies are not opened and all end up skipped
  // below.
  if (!stills.empty()) {
    for (const fs::path& movie : movies) {
      MappedFile mapped;
      std::string problem;
      if (!mapped.Open(movie.string(), problem)) continue;
      const MovieFacts& facts = factsOf[movie.string()] = ReadMovieFacts(mapped.Data(), mapped.Size());
      // emplace keeps the first movie when two carry the same identifier. Empty identifiers stay
      // out, so a still without one finds nothing in the lookup below.
      if (!facts.contentIdentifier.empty()) movieOfId.emplace(facts.contentIdentifier, movie.string());
    }
  }
  std::vector<PhotoFile> paired;
  for (const fs::path& still : stills) {
    PhotoFile file{still.string(), ""};
    if (!movieOfId.empty()) {
      MappedFile mapped;
      std::string problem;
      if (mapped.Open(file.path, problem)) {
        const auto it = movieOfId.find(StillContentIdentifier(mapped.Data(), mapped.Size()));
        if (it != movieOfId.end() && taken.insert(it->second).second) file.pairVideo = it->second;
      }
    }
    paired.push_back(file);
  }
  // A second pass, run after every still has had its try by identifier. In one pass, a still could
  // take by name the movie that a later still claims by identifier.
  for (PhotoFile& file : paired) {
    if (!file.pairVideo.empty()) continue;
    const std::string stem = PairOf(file.path);
    if (!stem.empty() && taken.insert(stem).second) file.pairVideo = stem;
  }
  for (PhotoFile& file : paired) {
    // An unpaired still has "" here, which is no key of factsOf. A movie that could not be opened
    // has no facts either, so movieRead stays false and InspectPhoto tries it again.
    const auto it = factsOf.find(file.pairVideo);
    if (it == factsOf.end()) continue;
    file.movieRead = true;
    file.stillTimeKnown = it->second.stillTimeKnown;
    file.stillTimeUs = it->second.stillTimeUs;
  }
  for (const fs::path& movie : movies) {
    if (taken.count(movie.string()) == 0)
      skipped.push_back(
          {movie.string(), "a movie without a still of its name or content identifier beside it"});
  }
  files.insert(files.end(), paired.begin(), paired.end());
}

}  // namespace

// Keeps the order of the given paths: each one's photos are appended after those of the path
// before it, sorted by path within a folder.
void CollectPhotoFiles(const std::vector<std::string>& paths, std::vector<PhotoFile>& files,
                       std::vector<SkippedFile>& skipped, std::vector<SkippedFile>& problems) {
  for (const std::string& given : paths) {
    std::error_code ec;
    const fs::file_status status = fs::status(given, ec);
    if (ec || !fs::exists(status)) {
      problems.push_back({given, "no such file or folder"});
      continue;
    }
    if (!fs::is_directory(status)) {
      Consider(given, files, skipped);
      continue;
    }
    std::vector<fs::path> found;
    FolderWalk(found, skipped, problems).Walk(given);
    // Pairs are made within one folder.
    std::map<fs::path, std::pair<std::vector<fs::path>, std::vector<fs::path>>> folders;
    for (const fs::path& path : found) {
      if (IsStill(path)) {
        folders[path.parent_path()].first.push_back(path);
      } else if (IsMovie(path)) {
        folders[path.parent_path()].second.push_back(path);
      } else {
        skipped.push_back({path.string(), "not a still (by its extension)"});
      }
    }
    std::vector<PhotoFile> inGiven;
    for (const auto& folder : folders)
      PairFolder(folder.second.first, folder.second.second, inGiven, skipped);
    // The map goes folder by folder, which is not path order: a/z.jpg comes out before a/b/c.jpg
    // until this sort puts a/b/c.jpg first.
    std::stable_sort(inGiven.begin(), inGiven.end(),
                     [](const PhotoFile& a, const PhotoFile& b) { return a.path < b.path; });
    files.insert(files.end(), inGiven.begin(), inGiven.end());
  }
}

// Counts the frames from the shutter's to the last, both included. With 150 frames and a window of
// 120, shutter 30 gives 120 and is in; shutter 29 gives 121 and is out.
bool ShutterInWindow(const PhotoClip& clip) { return clip.times.size() - clip.shutter <= kLibraryKeptFrames; }

PhotoEntry InspectPhoto(const PhotoFile& file) {
  PhotoEntry entry;
  entry.file = file;
  MappedFile mapped;
  if (!mapped.Open(file.path, entry.where.problem)) {
    entry.where.form = PhotoForm::kMotionPhoto;  // counted as faulty, not skipped
    return entry;
  }
  // An empty still that has a paired movie goes on, since the video comes from the movie.
  if (mapped.Size() == 0 && file.pairVideo.empty()) {
    entry.skipped = "an empty file";
    return entry;
  }
  entry.meta = ReadPhotoMetadata(mapped.Data(), mapped.Size());
  entry.where = LocateVideo(entry.meta.xmp, mapped.Data(), mapped.Size(), entry.meta.xmpMalformed,
                            entry.meta.claimsMotion);
  // A video found within the still wins; the paired movie is used only when there is none.
  if (entry.where.form == PhotoForm::kNone && !file.pairVideo.empty()) {
    // Starts from a fresh location, so that nothing from the failed search carries over into the
    // pair's.
    entry.where = VideoLocation{};
    entry.where.form = PhotoForm::kPair;
    entry.where.found = VideoFound::kPair;
    entry.where.shutterKnown = file.stillTimeKnown;
    entry.where.shutterUs = file.stillTimeUs;
    MappedFile movie;
    std::string problem;
    // If the movie cannot be opened here, the shutter stays unknown and the entry is still a pair;
    // DecodePhotoClip then opens the movie itself.
    if (!file.movieRead && movie.Open(file.pairVideo, problem)) {
      const MovieFacts facts = ReadMovieFacts(movie.Data(), movie.Size());
      entry.where.shutterKnown = facts.stillTimeKnown;
      entry.where.shutterUs = facts.stillTimeUs;
    }
  }
  if (entry.where.form == PhotoForm::kNone) {
    entry.skipped = entry.meta.xmpMalformed
                        ? "not a moving photo (its XMP is not well-formed, and no video was found)"
                        : "not a moving photo (no video in its XMP, trailer or after the still)";
  }
  return entry;
}

PhotoClip DecodePhotoClip(const PhotoEntry& entry, FrameSize size, DetectionPool* detectors,
                          DetectMode mode) {
  PhotoClip clip;
  VideoDecoder decoder;
  // Declared outside the branch so that the bytes handed to OpenBytes stay mapped throughout the
  // decoding loop.
  MappedFile mapped;
  bool opened = false;
  if (entry.where.form == PhotoForm::kPair) {
    opened = decoder.Open(entry.file.pairVideo);
  } else {
    if (!mapped.Open(entry.file.path, clip.problem)) return clip;
    // Comparing the length with what is left after the offset avoids a sum that could overflow: in
    // a file of 1000 bytes, offset 900 with length 200 fails as 200 > 100.
    if (entry.where.offset > mapped.Size() || entry.where.length > mapped.Size() - entry.where.offset) {
      clip.problem = "the video's bytes lie outside the file (it changed while it was read)";
      return clip;
    }
    opened = decoder.OpenBytes("at byte " + std::to_string(entry.where.offset),
                               mapped.Data() + entry.where.offset, entry.where.length);
  }
  if (!opened) {
    clip.problem = decoder.Error();
    return clip;
  }
  const FrameSize source = decoder.SourceSize();
  clip.sourceSize = source;
  // A width of 0 in `size` asks for a size chosen from the source; a width of 0 after this line
  // means that none fits.
  clip.size = size.width != 0 ? size : SizeForLibrary(source);
  if (clip.size.width == 0) {
    clip.problem = "the video is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                   ": no frame size of its aspect fits the library (" + DescribeSizeLimit(source) + ")";
    return clip;
  }
  decoder.SetOutputSize(clip.size);
  // NV12 takes one and a half bytes per pixel: 640x480 gives 460800.
  clip.frameBytes = uint64_t{clip.size.width} * clip.size.height * 3 / 2;
  std::vector<int64_t> decodedTimes;
  for (;;) {
    // Room for one frame is added before each decode and taken back when none comes, so pixels
    // holds exactly one frameBytes block per decoded time.
    clip.pixels.resize(clip.pixels.size() + clip.frameBytes);
    DecodedFrame frame;
    if (!decoder.Next(clip.pixels.data() + clip.pixels.size() - clip.frameBytes, frame)) {
      clip.pixels.resize(clip.pixels.size() - clip.frameBytes);
      break;
    }
    decodedTimes.push_back(frame.timeMs);
  }
  clip.dropped = decoder.DroppedFrames();
  // Only a clip with no frames fails; when decoding stops after some frames, those are kept.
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
    // Searched in the decoder's own times, not in clip.times, which are shifted to start at 0. The
    // shutter is in microseconds, the frames in milliseconds: 1500000 becomes 1500.
    clip.shutter = NearestFrame(decodedTimes, entry.where.shutterUs / 1000);
  } else {
    // Without a known shutter, the middle of the time span stands in: frames from 0 to 3000 ms
    // give the frame nearest 1500 ms.
    clip.shutter = NearestFrame(decodedTimes, (decodedTimes.front() + decodedTimes.back()) / 2);
  }
  // One default record per frame, so records matches times in length even when no detector runs.
  clip.records.assign(decodedTimes.size(), FrameInputInfo{});
  if (detectors != nullptr) {
#ifdef VIMORATAG_HAVE_DETECTORS
    RecordFiller filler;
    DetectionQueue queue(*detectors, mode, clip.size);
    for (size_t i = 0; i < decodedTimes.size(); ++i) queue.Push(clip.pixels.data() + i * clip.frameBytes);
    queue.Close();
    // Takes one result per pushed frame, so the loop must run as often as the one that pushes;
    // result i goes to record i.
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
