#include "tools/vimoratag/video/detectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <vector>

namespace vimoratag_tool {

namespace {

// Detector settings: OpenCV's usual values for these cascades. The neighbour
// counts are the number of overlapping raw hits a detection gathered; the
// confidences are n / (n + k), one half at the least count accepted.
constexpr double kFaceScale = 1.1;
constexpr double kCatScale = 1.2;
constexpr int kFaceNeighbours = 5;
constexpr int kFaceMinSide = 24;
constexpr double kEyeScale = 1.1;
constexpr int kEyeNeighbours = 3;
constexpr double kSmileScale = 1.15;
constexpr int kSmileNeighbours = 15;
constexpr int kCatNeighbours = 5;
constexpr double kHogScale = 1.05;
constexpr double kCatOnFaceOverlap = 0.3;

// Image measures, on the luma reduced to a quarter in each direction.
constexpr int kMeasureDivisor = 4;
constexpr double kClarityHalf = 100.0;  // Laplacian variance that gives clarity 50
constexpr double kLayoutFull = 64.0;    // mean mirror difference that gives layout 0
constexpr float kLuxBright = 100.0f;    // luxIndex of a white frame
constexpr float kLuxDark = 500.0f;      // luxIndex of a black frame

PixelBox ToBox(const cv::Rect& r, float conf) {
  PixelBox box;
  box.x0 = r.x;
  box.y0 = r.y;
  box.x1 = r.x + r.width;
  box.y1 = r.y + r.height;
  box.conf = conf;
  return box;
}

float NeighbourConf(int neighbours, int least) {
  return static_cast<float>(neighbours) / static_cast<float>(neighbours + least);
}

// Detection order from OpenCV's grouping is not part of its contract; a fixed
// order keeps the records the same from run to run.
bool BoxBefore(const PixelBox& a, const PixelBox& b) {
  if (a.y0 != b.y0) return a.y0 < b.y0;
  if (a.x0 != b.x0) return a.x0 < b.x0;
  if (a.x1 != b.x1) return a.x1 < b.x1;
  return a.y1 < b.y1;
}

// The boxes of grouped hits, with the confidence of their hit counts, in a
// fixed order.
std::vector<PixelBox> Grouped(const std::vector<cv::Rect>& rects, const std::vector<int>& counts,
                              int neighbours) {
  std::vector<PixelBox> boxes;
  for (size_t i = 0; i < rects.size(); ++i) {
    boxes.push_back(ToBox(rects[i], NeighbourConf(i < counts.size() ? counts[i] : neighbours, neighbours)));
  }
  std::stable_sort(boxes.begin(), boxes.end(), BoxBefore);
  return boxes;
}

std::vector<PixelBox> Cascade(cv::CascadeClassifier& cascade, const cv::Mat& grey, double scale,
                              int neighbours, cv::Size minSize) {
  std::vector<cv::Rect> rects;
  std::vector<int> counts;
  cascade.detectMultiScale(grey, rects, counts, scale, neighbours, 0, minSize);
  return Grouped(rects, counts, neighbours);
}

// The largest window side of each face band but the last: the cascade's
// sides 24 * 1.1^k rounded (24, 26, 29, 32, 35, 39, 43, 47, 51, 57, 62, 68,
// 75, 83, 91, ...), cut where the bands cost about alike. Above twice the
// smallest side the cascade tries every position instead of every second
// one, so the larger sides cost more than their share of pixels says.
constexpr int kFaceBandTop[Detectors::kFaceBands - 1] = {26, 35, 47, 57, 68, 91};
// What detectMultiScale's grouping takes hits within (its own default).
constexpr double kGroupOverlap = 0.2;

}  // namespace

std::string CascadeDirectory() {
  const char* dir = std::getenv("VIMORATAG_CASCADE_DIR");
  if (dir != nullptr && dir[0] != '\0') return dir;
  return VIMORATAG_CASCADE_DIR;
}

struct Detectors::Models {
  cv::CascadeClassifier face;
  cv::CascadeClassifier eye;
  cv::CascadeClassifier smile;
  cv::CascadeClassifier cat;
  cv::HOGDescriptor hog;
};

Detectors::Detectors() : mModels(new Models) {}
Detectors::~Detectors() = default;

bool Detectors::Load(std::string& error, bool threadsOff) {
  // The replay runs one detector per worker thread; OpenCV's own threads on
  // top would only compete with them.
  if (threadsOff) cv::setNumThreads(0);
  const std::string dir = CascadeDirectory();
  const std::pair<cv::CascadeClassifier*, const char*> cascades[] = {
      {&mModels->face, "haarcascade_frontalface_default.xml"},
      {&mModels->eye, "haarcascade_eye.xml"},
      {&mModels->smile, "haarcascade_smile.xml"},
      {&mModels->cat, "haarcascade_frontalcatface.xml"}};
  for (const auto& cascade : cascades) {
    const std::string path = dir + "/" + cascade.second;
    bool loaded = false;
    try {
      loaded = cascade.first->load(path);
    } catch (const cv::Exception&) {
      loaded = false;
    }
    if (!loaded) {
      error = "cannot load the cascade \"" + path + "\" (Debian's opencv-data; or set VIMORATAG_CASCADE_DIR)";
      return false;
    }
  }
  mModels->hog.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
  return true;
}

namespace {

// Adds the thread CPU time from its construction to its end to `*into`;
// does nothing without a place to add to.
class StageClock {
 public:
  explicit StageClock(int64_t* into) : mInto(into) {
    if (mInto != nullptr) mStart = ThreadNanoseconds();
  }
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;
  ~StageClock() {
    if (mInto != nullptr) *mInto += ThreadNanoseconds() - mStart;
  }

 private:
  static int64_t ThreadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }
  int64_t* mInto;
  int64_t mStart = 0;
};

int64_t* Field(DetectorTimes* times, int64_t DetectorTimes::*field) {
  return times != nullptr ? &(times->*field) : nullptr;
}

cv::Mat GreyOf(const uint8_t* nv12, FrameSize size) {
  return cv::Mat(static_cast<int>(size.height), static_cast<int>(size.width), CV_8UC1,
                 const_cast<uint8_t*>(nv12));
}

void Measure(const uint8_t* nv12, FrameSize size, FrameDetections& out) {
  const cv::Mat grey = GreyOf(nv12, size);
  cv::Mat small;
  cv::resize(grey, small,
             cv::Size(std::max(1, grey.cols / kMeasureDivisor), std::max(1, grey.rows / kMeasureDivisor)), 0,
             0, cv::INTER_AREA);
  cv::Mat laplacian;
  cv::Laplacian(small, laplacian, CV_32F);
  cv::Scalar mean;
  cv::Scalar deviation;
  cv::meanStdDev(laplacian, mean, deviation);
  const double variance = deviation[0] * deviation[0];
  out.clarity = static_cast<float>(100.0 * variance / (variance + kClarityHalf));
  cv::Mat mirrored;
  cv::flip(small, mirrored, 1);
  const double difference = cv::norm(small, mirrored, cv::NORM_L1) / static_cast<double>(small.total());
  out.layout = static_cast<float>(std::max(0.0, 100.0 * (1.0 - difference / kLayoutFull)));
  const double meanLuma = cv::mean(grey)[0];
  out.luxIndex = kLuxDark - (kLuxDark - kLuxBright) * static_cast<float>(meanLuma / 255.0);
}

cv::Mat Halve(const cv::Mat& image) {
  cv::Mat half;
  cv::resize(image, half, cv::Size(std::max(1, image.cols / 2), std::max(1, image.rows / 2)), 0, 0,
             cv::INTER_AREA);
  return half;
}

// A box found in the halved image, in the pixels of `full`.
PixelBox Doubled(PixelBox box, const cv::Mat& full) {
  box.x0 *= 2;
  box.y0 *= 2;
  box.x1 = std::min(2 * box.x1, full.cols);
  box.y1 = std::min(2 * box.y1, full.rows);
  return box;
}

cv::Mat Equalise(const cv::Mat& grey, DetectorTimes* times) {
  StageClock clock(Field(times, &DetectorTimes::equalise));
  cv::Mat equalised;
  cv::equalizeHist(grey, equalised);
  return equalised;
}

}  // namespace

struct DetectorSteps {
  static void Faces(Detectors::Models& models, const cv::Mat& equalised, DetectorTimes* times,
                    FrameDetections& out);
  // The eyes and smiles of the faces at `boxes`, added to out.faces.
  static void Features(Detectors::Models& models, const cv::Mat& equalised,
                       const std::vector<PixelBox>& boxes, DetectorTimes* times, FrameDetections& out);
  static void Cats(Detectors::Models& models, const cv::Mat& equalised, DetectorTimes* times,
                   FrameDetections& out);
  static void People(Detectors::Models& models, const cv::Mat& grey, DetectorTimes* times,
                     FrameDetections& out);
};

void Detectors::Run(const uint8_t* nv12, FrameSize size, FrameDetections& out) {
  out = FrameDetections{};
  try {
    Detect(nv12, size, out);
  } catch (const cv::Exception&) {
    // A frame the detectors cannot take keeps a record without detections
    // rather than ending the replay from a worker thread.
    out = FrameDetections{};
  }
}

void Detectors::RunPart(DetectorPart part, const uint8_t* nv12, FrameSize size, FrameDetections& out) {
  try {
    const cv::Mat grey = GreyOf(nv12, size);
    switch (part) {
      case DetectorPart::kFaces:
        out.faces.clear();
        DetectorSteps::Faces(*mModels, Equalise(grey, mTimes), mTimes, out);
        break;
      case DetectorPart::kCats:
        out.catFaces.clear();
        DetectorSteps::Cats(*mModels, Equalise(grey, mTimes), mTimes, out);
        break;
      case DetectorPart::kPeople:
        out.bodies.clear();
        DetectorSteps::People(*mModels, grey, mTimes, out);
        break;
    }
  } catch (const cv::Exception&) {
    if (part == DetectorPart::kFaces) out.faces.clear();
    if (part == DetectorPart::kCats) out.catFaces.clear();
    if (part == DetectorPart::kPeople) out.bodies.clear();
  }
}

void Detectors::Detect(const uint8_t* nv12, FrameSize size, FrameDetections& out) {
  const cv::Mat grey = GreyOf(nv12, size);
  const cv::Mat equalised = Equalise(grey, mTimes);
  DetectorSteps::Faces(*mModels, equalised, mTimes, out);
  DetectorSteps::Cats(*mModels, equalised, mTimes, out);
  DropCatsOnFaces(out);
  DetectorSteps::People(*mModels, grey, mTimes, out);
  MeasureFrame(nv12, size, out, mTimes);
}

void Detectors::FaceHits(int band, const uint8_t* nv12, FrameSize size, std::vector<PixelBox>& hits) {
  hits.clear();
  try {
    StageClock clock(Field(mTimes, &DetectorTimes::faces));
    const int low = band == 0 ? kFaceMinSide : kFaceBandTop[band - 1] + 1;
    const cv::Size high =
        band + 1 < kFaceBands ? cv::Size(kFaceBandTop[band], kFaceBandTop[band]) : cv::Size();
    std::vector<cv::Rect> rects;
    // No neighbours asked: the raw hits, left for FacesFromHits to group.
    mModels->face.detectMultiScale(Equalise(GreyOf(nv12, size), mTimes), rects, kFaceScale, 0, 0,
                                   cv::Size(low, low), high);
    for (const cv::Rect& r : rects) hits.push_back(ToBox(r, 0.0f));
  } catch (const cv::Exception&) {
    hits.clear();
  }
}

void Detectors::FacesFromHits(const std::vector<PixelBox>& hits, const uint8_t* nv12, FrameSize size,
                              FrameDetections& out) {
  out.faces.clear();
  try {
    std::vector<cv::Rect> rects;
    for (const PixelBox& hit : hits) rects.emplace_back(hit.x0, hit.y0, hit.x1 - hit.x0, hit.y1 - hit.y0);
    std::vector<int> counts;
    cv::groupRectangles(rects, counts, kFaceNeighbours, kGroupOverlap);
    DetectorSteps::Features(*mModels, Equalise(GreyOf(nv12, size), mTimes),
                            Grouped(rects, counts, kFaceNeighbours), mTimes, out);
  } catch (const cv::Exception&) {
    out.faces.clear();
  }
}

void DetectorSteps::Faces(Detectors::Models& models, const cv::Mat& equalised, DetectorTimes* times,
                          FrameDetections& out) {
  std::vector<PixelBox> boxes;
  {
    StageClock clock(Field(times, &DetectorTimes::faces));
    boxes =
        Cascade(models.face, equalised, kFaceScale, kFaceNeighbours, cv::Size(kFaceMinSide, kFaceMinSide));
  }
  Features(models, equalised, boxes, times, out);
}

void DetectorSteps::Features(Detectors::Models& models, const cv::Mat& equalised,
                             const std::vector<PixelBox>& boxes, DetectorTimes* times, FrameDetections& out) {
  for (const PixelBox& box : boxes) {
    FaceDetection face;
    face.box = box;
    const int w = box.x1 - box.x0;
    const int h = box.y1 - box.y0;
    {
      StageClock clock(Field(times, &DetectorTimes::eyes));
      const cv::Mat upper = equalised(cv::Rect(box.x0, box.y0, w, h * 3 / 5));
      const auto eyes = Cascade(models.eye, upper, kEyeScale, kEyeNeighbours,
                                cv::Size(std::max(1, w / 8), std::max(1, w / 8)));
      face.eyes = static_cast<int32_t>(std::min<size_t>(eyes.size(), 2));
      face.openEyeScore = static_cast<float>(face.eyes) / 2.0f;
    }
    {
      StageClock clock(Field(times, &DetectorTimes::smiles));
      const cv::Mat lower = equalised(cv::Rect(box.x0, box.y0 + h / 2, w, h - h / 2));
      const auto smiles = Cascade(models.smile, lower, kSmileScale, kSmileNeighbours,
                                  cv::Size(std::max(1, w / 4), std::max(1, h / 8)));
      for (const PixelBox& smile : smiles) {
        face.smile = true;
        face.smileScore = std::max(face.smileScore, smile.conf);
      }
    }
    out.faces.push_back(face);
  }
}

void DetectorSteps::Cats(Detectors::Models& models, const cv::Mat& equalised, DetectorTimes* times,
                         FrameDetections& out) {
  StageClock clock(Field(times, &DetectorTimes::cats));
  // Cats are looked for at half the size in each direction: a quarter of the
  // cost, for faces of at least twice the smallest side.
  for (const PixelBox& cat :
       Cascade(models.cat, Halve(equalised), kCatScale, kCatNeighbours, cv::Size(kFaceMinSide, kFaceMinSide)))
    out.catFaces.push_back(Doubled(cat, equalised));
}

void DetectorSteps::People(Detectors::Models& models, const cv::Mat& grey, DetectorTimes* times,
                           FrameDetections& out) {
  StageClock clock(Field(times, &DetectorTimes::people));
  const cv::Size window = models.hog.winSize;
  if (grey.cols < window.width || grey.rows < window.height) return;
  std::vector<cv::Rect> found;
  std::vector<double> weights;
  models.hog.detectMultiScale(grey, found, weights, 0.0, cv::Size(8, 8), cv::Size(0, 0), kHogScale, 2.0);
  for (size_t i = 0; i < found.size(); ++i) {
    // Clipped to the frame: the detector may reach past its edges.
    const cv::Rect r = found[i] & cv::Rect(0, 0, grey.cols, grey.rows);
    if (r.width <= 0 || r.height <= 0) continue;
    const double weight = i < weights.size() ? weights[i] : 0.0;
    out.bodies.push_back(ToBox(r, static_cast<float>(1.0 / (1.0 + std::exp(-weight)))));
  }
  std::stable_sort(out.bodies.begin(), out.bodies.end(), BoxBefore);
}

void DropCatsOnFaces(FrameDetections& found) {
  std::vector<PixelBox> kept;
  for (const PixelBox& cat : found.catFaces) {
    bool onHumanFace = false;
    for (const FaceDetection& face : found.faces)
      onHumanFace = onHumanFace || Overlap(cat, face.box) > kCatOnFaceOverlap;
    if (!onHumanFace) kept.push_back(cat);
  }
  found.catFaces = std::move(kept);
}

void MeasureFrame(const uint8_t* nv12, FrameSize size, FrameDetections& out, DetectorTimes* times) {
  StageClock clock(Field(times, &DetectorTimes::measures));
  try {
    Measure(nv12, size, out);
  } catch (const cv::Exception&) {
    out.clarity = 0.0f;
    out.layout = 0.0f;
    out.luxIndex = 0.0f;
  }
}

}  // namespace vimoratag_tool
