/*
 * Turns the boxes found in one frame into record entries whose ids carry over from frame to frame.
 * RecordFiller::Fill pairs faces with bodies in MatchPersons, gets ids for the pairs from a
 * Tracker, and writes the persons; cats go through a second Tracker. The two Trackers hold the
 * only state kept between frames, so Fill must run once per frame and in order, on frames without
 * detections too, or tracks age wrongly. Persons, boxes and ids are matched by index, so none of
 * these lists may be reordered alone.
 */
#include "tools/vimoratag/video/tracker.h"

#include <algorithm>
#include <cstring>

namespace vimoratag_tool {

namespace {

// A face belongs to a body when most of it lies inside the body box and its
// centre sits in the body's upper half.
constexpr double kFaceInBody = 0.5;

int64_t Intersection(const PixelBox& a, const PixelBox& b) {
  const int64_t w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const int64_t h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  // Both sides are tested because two negative ones, from boxes apart in x and in y, would
  // multiply to a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}

BoxInfo ToRecord(const PixelBox& box) {
  BoxInfo info{};
  info.xmin = box.x0;
  info.ymin = box.y0;
  info.xmax = box.x1;
  info.ymax = box.y1;
  info.conf = box.conf;
  return info;
}

// The better of the two overlaps counts, so a subject keeps its track when one box jumps, as when
// a detected body gives way to a guessed one but the face stays put.
double Similarity(const TrackedBoxes& a, const TrackedBoxes& b) {
  double best = Overlap(a.body, b.body);
  if (a.hasFace && b.hasFace) best = std::max(best, Overlap(a.face, b.face));
  return best;
}

struct Person {
  TrackedBoxes boxes;
  bool hasBody = false;
  // Points into the FrameDetections given to MatchPersons, which must outlive the Person; null for
  // a body without a face.
  const FaceDetection* face = nullptr;
};

// Faces, largest first, each matched to the free body that covers it most.
std::vector<Person> MatchPersons(const FrameDetections& found, FrameSize size) {
  std::vector<const FaceDetection*> faces;
  for (const FaceDetection& face : found.faces) faces.push_back(&face);
  std::stable_sort(faces.begin(), faces.end(), [](const FaceDetection* a, const FaceDetection* b) {
    return a->box.Area() > b->box.Area();
  });
  std::vector<bool> bodyUsed(found.bodies.size(), false);
  std::vector<Person> persons;
  for (const FaceDetection* face : faces) {
    Person person;
    person.face = face;
    person.boxes.hasFace = true;
    person.boxes.face = face->box;
    int best = -1;
    double bestCoverage = kFaceInBody;
    for (size_t i = 0; i < found.bodies.size(); ++i) {
      const PixelBox& body = found.bodies[i];
      const int32_t centreY = (face->box.y0 + face->box.y1) / 2;
      if (bodyUsed[i] || centreY > (body.y0 + body.y1) / 2) continue;
      const double coverage = Coverage(face->box, body);
      // The first candidate may equal kFaceInBody exactly, while later ones must beat the best so
      // far, so a tie keeps the earlier body.
      if (coverage >= bestCoverage && (best < 0 || coverage > bestCoverage)) {
        best = static_cast<int>(i);
        bestCoverage = coverage;
      }
    }
    if (best >= 0) {
      bodyUsed[static_cast<size_t>(best)] = true;
      person.hasBody = true;
      person.boxes.body = found.bodies[static_cast<size_t>(best)];
    } else {
      // hasBody stays false, so the record carries this guessed box while person_isBodyExist is 0.
      person.boxes.body = BodyFromFace(face->box, size);
    }
    persons.push_back(person);
  }
  std::vector<Person> bodiesOnly;
  for (size_t i = 0; i < found.bodies.size(); ++i) {
    if (bodyUsed[i]) continue;
    Person person;
    person.hasBody = true;
    person.boxes.body = found.bodies[i];
    bodiesOnly.push_back(person);
  }
  std::stable_sort(bodiesOnly.begin(), bodiesOnly.end(), [](const Person& a, const Person& b) {
    return a.boxes.body.Area() > b.boxes.body.Area();
  });
  persons.insert(persons.end(), bodiesOnly.begin(), bodiesOnly.end());
  // Faces come first in the list, so the cut takes the smallest bodies without a face before it
  // takes any face. Cutting before Assign also means that dropped persons use up no ids.
  if (persons.size() > VIMORATAG_MAX_OBJECTS) persons.resize(VIMORATAG_MAX_OBJECTS);
  return persons;
}

void FillPerson(const Person& person, int32_t id, FrameSize size, PersonInfo& info) {
  info = PersonInfo{};
  info.person_id = id;
  info.person_isBodyExist = person.hasBody ? 1 : 0;
  info.person_isValidPeople = 1;  // every listed person has a face or a body box of positive area
  info.person_bodyBbox = ToRecord(person.boxes.body);
  if (person.face == nullptr) return;
  const FaceDetection& face = *person.face;
  info.person_isFaceExist = 1;
  info.person_faceBox = ToRecord(face.box);
  // The face's share of the frame. The width is made a double first so that the product is not
  // computed in 32 bits.
  info.faceArea = static_cast<double>(face.box.Area()) / (static_cast<double>(size.width) * size.height);
  info.person_isOpenEye = face.eyes > 0 ? 1 : 0;
  info.openEyeScore = face.openEyeScore;
  info.person_isSmile = face.smile ? 1 : 0;
  info.person_smileScore = face.smileScore;
}

}  // namespace

// Intersection over union: two areas of 100 that share 50 give 50 / (100 + 100 - 50) = 0.33, just
// enough for kMinOverlap.
double Overlap(const PixelBox& a, const PixelBox& b) {
  const int64_t both = Intersection(a, b);
  const int64_t either = a.Area() + b.Area() - both;
  return both > 0 && either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

double Coverage(const PixelBox& inner, const PixelBox& outer) {
  const int64_t area = inner.Area();
  return area > 0 ? static_cast<double>(Intersection(inner, outer)) / static_cast<double>(area) : 0.0;
}

// Matches greedily: all pairs of track and subject that overlap enough are sorted best first, and
// each pair is taken if both sides are still free. Each call counts as one frame, even with no
// subjects.
std::vector<int32_t> Tracker::Assign(const std::vector<TrackedBoxes>& subjects) {
  struct Pair {
    double overlap;
    size_t track;
    size_t subject;
  };
  std::vector<Pair> pairs;
  for (size_t t = 0; t < mTracks.size(); ++t) {
    for (size_t s = 0; s < subjects.size(); ++s) {
      const double overlap = Similarity(mTracks[t].boxes, subjects[s]);
      if (overlap >= kMinOverlap) pairs.push_back({overlap, t, s});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.overlap > b.overlap; });
  std::vector<int32_t> ids(subjects.size(), 0);
  std::vector<bool> trackUsed(mTracks.size(), false);
  for (const Pair& pair : pairs) {
    // An id of 0 means not assigned yet, which works because mNextId starts at 1 and wraps to 1.
    if (trackUsed[pair.track] || ids[pair.subject] != 0) continue;
    trackUsed[pair.track] = true;
    ids[pair.subject] = mTracks[pair.track].id;
    mTracks[pair.track].boxes = subjects[pair.subject];
    mTracks[pair.track].lastSeen = mFrame;
  }
  for (size_t s = 0; s < subjects.size(); ++s) {
    if (ids[s] != 0) continue;
    ids[s] = mNextId;
    mNextId = mNextId == INT32_MAX ? 1 : mNextId + 1;
    // Appended only after the matching loop, whose indexes and trackUsed cover just the tracks of
    // earlier frames.
    mTracks.push_back({ids[s], subjects[s], mFrame});
  }
  // A track last seen in frame 0 can still be matched in frame 30, since matching ran first; if it
  // was not, 30 - 0 >= 30 drops it here.
  const int64_t now = mFrame;
  mTracks.erase(std::remove_if(mTracks.begin(), mTracks.end(),
                               [now](const Track& track) { return now - track.lastSeen >= kForgetFrames; }),
                mTracks.end());
  ++mFrame;
  return ids;
}

// A face from (100, 50) to (140, 90) has w = h = 40 and centre 120, so the body spans x 60 to 180
// and y 30 to 330 before clipping.
PixelBox BodyFromFace(const PixelBox& face, FrameSize frame) {
  const int32_t w = face.x1 - face.x0;
  const int32_t h = face.y1 - face.y0;
  const int32_t centre = (face.x0 + face.x1) / 2;
  PixelBox body;
  body.x0 = std::max(0, centre - 3 * w / 2);
  body.x1 = std::min(static_cast<int32_t>(frame.width), centre + 3 * w / 2);
  body.y0 = std::max(0, face.y0 - h / 2);
  body.y1 = std::min(static_cast<int32_t>(frame.height), face.y0 + 7 * h);
  // A face inside the frame always leaves a body of positive area; the guard
  // keeps the frame score's area check from refusing the frame regardless.
  if (body.x1 <= body.x0 || body.y1 <= body.y0) body = face;
  body.conf = 0.0f;
  return body;
}

void RecordFiller::Fill(const FrameDetections& found, FrameSize size, FrameInputInfo& record) {
  record.iqa.clarity = found.clarity;
  record.iqa.layout = found.layout;
  record.luxIndex = found.luxIndex;

  const std::vector<Person> persons = MatchPersons(found, size);
  std::vector<TrackedBoxes> personBoxes;
  for (const Person& person : persons) personBoxes.push_back(person.boxes);
  const std::vector<int32_t> personIds = mPeople.Assign(personBoxes);
  double largestFace = 0.0;
  int32_t main = -1;
  for (size_t i = 0; i < persons.size(); ++i) {
    PersonInfo info{};
    FillPerson(persons[i], personIds[i], size, info);
    // Faces arrive largest first and the test is strict, so of equal faces the first becomes the
    // main person. A frame without faces leaves main at -1 and marks nobody.
    if (info.faceArea > largestFace) {
      largestFace = info.faceArea;
      main = static_cast<int32_t>(i);
    }
    std::memcpy(&record.object.person[i], &info, sizeof info);
  }
  if (main >= 0) record.object.person[main].person_isMainPeople = 1;
  record.object.personCnt = static_cast<int32_t>(persons.size());

  std::vector<PixelBox> cats = found.catFaces;
  std::stable_sort(cats.begin(), cats.end(),
                   [](const PixelBox& a, const PixelBox& b) { return a.Area() > b.Area(); });
  if (cats.size() > VIMORATAG_MAX_OBJECTS) cats.resize(VIMORATAG_MAX_OBJECTS);
  std::vector<TrackedBoxes> catBoxes;
  for (const PixelBox& cat : cats) {
    TrackedBoxes boxes;
    boxes.hasFace = true;
    boxes.face = cat;
    // With body and face the same box, Similarity comes down to the overlap of the cat faces.
    boxes.body = cat;
    catBoxes.push_back(boxes);
  }
  const std::vector<int32_t> catIds = mAnimals.Assign(catBoxes);
  for (size_t i = 0; i < cats.size(); ++i) {
    AnimalInfo info{};
    info.animal_id = catIds[i];
    info.animal_isFaceExist = 1;
    info.animal_faceBox = ToRecord(cats[i]);
    std::memcpy(&record.object.animal[i], &info, sizeof info);
  }
  record.object.animalCnt = static_cast<int32_t>(cats.size());
}

}  // namespace vimoratag_tool
