// Score block of the current frame tag (basic, face, composition and total
// score), and the late rewrite of a queued tag once the jump detector reports
// which frame showed the jump.
#include "score/frame_score.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/vt_log.h"
#include "score/composition.h"

namespace QVVimoraTag {

namespace {

constexpr const char* kGetScore = "GetScore";

// Box sizes in the int32 arithmetic of the detector's coordinates, wrapped
// rather than overflowing so the sign tests on them stay meaningful.
int32_t BoxArea(const BoxInfo& box) {
  return WrapMul32(WrapSub32(box.xmax, box.xmin), WrapSub32(box.ymax, box.ymin));
}

// A face's size runs along the image's horizontal axis, which is the box's
// height when the frame is rotated a quarter turn.
int32_t FaceSize(const BoxInfo& box, int32_t angle) {
  if (angle == 0 || angle == 180) {
    return WrapSub32(box.xmax, box.xmin);
  }
  return WrapSub32(box.ymax, box.ymin);
}

// The subject area as stored; false (after the error line) when it cannot
// weigh a subject: negative or zero.
bool LegalArea(const BoxInfo& box, const char* fmt, float& area) {
  const int32_t product = BoxArea(box);
  area = static_cast<float>(product);
  if (product < 0 || std::fabs(area) < kFloatEqualEpsilon) {
    VT_LOGE_AS(kGetScore, fmt, area);
    return false;
  }
  return true;
}

constexpr uint64_t kBodyBytes = sizeof(BoxInfo) + sizeof(PersonInfo::person_bodyKpts);
static_assert(offsetof(SubjectInfo, kpts) == offsetof(SubjectInfo, bodyBox) + sizeof(BoxInfo), "body block");
static_assert(offsetof(PersonInfo, person_bodyKpts) ==
                  offsetof(PersonInfo, person_bodyBbox) + sizeof(BoxInfo),
              "body block");
static_assert(sizeof(SubjectInfo::kpts) == sizeof(PersonInfo::person_bodyKpts), "key points");

int32_t CountOf(int32_t cnt) { return std::clamp(cnt, 0, static_cast<int32_t>(VIMORATAG_MAX_OBJECTS)); }

struct SubjectCounts {
  int32_t mainCnt = 0;
  int32_t faceCnt = 0;
  int32_t mainAnimalCnt = 0;
};

// Valid persons become subjects, and those with a face also become faces.
int32_t CollectPersons(const FrameInputInfo& in, ScoreSubjects& subjects, SubjectCounts& counts) {
  const int32_t personCnt = CountOf(in.object.personCnt);
  for (int32_t i = 0; i < personCnt; ++i) {
    const PersonInfo& person = in.object.person[i];
    if (person.person_isValidPeople == 0) {
      continue;
    }
    SubjectInfo& subject = subjects.mPersonSubjects[counts.mainCnt];
    subject.id = person.person_id;
    if (!LegalArea(person.person_bodyBbox, "Person bBoX area %f is illegal, Error.", subject.area)) {
      return -1;
    }
    // The body box and the key points lie next to each other in both
    // records: one copy.
    const int32_t err = memcpy_s(
        reinterpret_cast<uint8_t*>(&subject) + offsetof(SubjectInfo, bodyBox), kBodyBytes,
        reinterpret_cast<const uint8_t*>(&person) + offsetof(PersonInfo, person_bodyBbox), kBodyBytes);
    if (err != 0) {
      VT_LOGE_AS(kGetScore, "memcpy_s failed, err = %d.", err);
      return -1;
    }
    ++counts.mainCnt;
    if (person.person_isFaceExist != 0) {
      const BoxInfo& box = person.person_faceBox;
      FaceInfo& face = subjects.mPersonFaces[counts.faceCnt++];
      face.id = person.person_id;
      face.size = FaceSize(box, in.angle);
      face.center[0] = static_cast<float>(WrapAdd32(box.xmin, box.xmax)) * 0.5f;
      face.center[1] = static_cast<float>(WrapAdd32(box.ymin, box.ymax)) * 0.5f;
    }
  }
  return 0;
}

// Only for frames without a valid person: every animal's face box stands in
// for both its subject and its face.
int32_t CollectAnimals(const FrameInputInfo& in, ScoreSubjects& subjects, SubjectCounts& counts) {
  const int32_t animalCnt = CountOf(in.object.animalCnt);
  for (int32_t i = 0; i < animalCnt; ++i) {
    const AnimalInfo& animal = in.object.animal[i];
    const BoxInfo& box = animal.animal_faceBox;
    SubjectInfo& subject = subjects.mAnimalSubjects[i];
    subject.id = animal.animal_id;
    if (!LegalArea(box, "Animal bBoX area %f is illegal, Error.", subject.area)) {
      return -1;
    }
    subject.massPoint[0] = (static_cast<float>(box.xmin) + static_cast<float>(box.xmax)) * 0.5f;
    subject.massPoint[1] = (static_cast<float>(box.ymin) + static_cast<float>(box.ymax)) * 0.5f;
    FaceInfo& face = subjects.mAnimalFaces[i];
    face.id = animal.animal_id;
    face.size = FaceSize(box, in.angle);
    face.center[0] = subject.massPoint[0];
    face.center[1] = subject.massPoint[1];
  }
  counts.mainAnimalCnt = animalCnt;
  return 0;
}

float AreaOf(const SubjectInfo& subject) { return subject.area; }

float MixComposition(const SubjectInfo* subjects, int32_t n, const FaceInfo* faces, int32_t faceN,
                     int32_t height, int32_t width) {
  const float interest = InterestPointsToPersonDis(subjects, n, height, width);
  const float centre = CenterToPersonDis(subjects, n, height, width);
  const int32_t arrangement = MultiPersonArrangement(subjects, n, height, width);
  const float intimacy = FrameFaceIntimacy(faces, faceN);
  return 0.5f * std::max(interest, centre) + 0.25f * static_cast<float>(arrangement) + 0.25f * intimacy;
}

// Fails only when the mass points cannot be set; the caller writes that line.
int32_t CompositionScore(const ImageInfo& image, ScoreSubjects& subjects, const SubjectCounts& counts,
                         float& compScore) {
  const int32_t width = static_cast<int32_t>(image.w);
  const int32_t height = static_cast<int32_t>(image.h);
  compScore = 0.0f;
  if (counts.mainCnt >= 1) {
    SubjectInfo* persons = subjects.mPersonSubjects;
    StableSortLargestFirst(persons, counts.mainCnt, AreaOf);
    for (int32_t i = 0; i < counts.mainCnt; ++i) {
      persons[i].poseType = PoseTypeForPerson(persons[i]);
    }
    if (MassPointForPerson(persons, counts.mainCnt) != 0) {
      return -1;
    }
    compScore = MixComposition(persons, counts.mainCnt, subjects.mPersonFaces, counts.faceCnt, height, width);
  } else if (counts.mainAnimalCnt >= 1) {
    StableSortLargestFirst(subjects.mAnimalSubjects, counts.mainAnimalCnt, AreaOf);
    compScore = MixComposition(subjects.mAnimalSubjects, counts.mainAnimalCnt, subjects.mAnimalFaces,
                               counts.mainAnimalCnt, height, width);
  }
  return 0;
}

void LogScoreLine(const FrameInputInfo& in, const ScoreLineValues& line, const ScoreBlock& score,
                  const SubjectCounts& counts) {
  VT_LOGI_AS(kGetScore,
             "Score personCnt: %d, mainCnt: %d, faceCnt: %d, animalCnt: %d, mainAnimalCnt: %d,"
             "                 curFrameSingle score basic:%f faceScore:%f compScore:%f totalScore %f,"
             "                 heatEscape = %d, mLux is %f, camearaid is %d, lightThresh1 is %d,"
             " lightThresh2 is %d, lux res is %d,"
             "                 transThresh is %f, transType is %d, moveFast res is %d.",
             in.object.personCnt, counts.mainCnt, counts.faceCnt, in.object.animalCnt, counts.mainAnimalCnt,
             score.basicScore, score.faceScore, score.compScore, score.totalScore, line.heatEscape ? 1 : 0,
             in.luxIndex, in.cameraid, line.lightThresh1, line.lightThresh2, line.luxRes, line.motionThresh1,
             in.trans.type, line.transClipRes);
}

}  // namespace

int32_t GetScore(const FrameInputInfo& input, float clarityWeight, const ScoreLineValues& line,
                 ScoreSubjects& subjects, ScoreBlock& block) {
  SubjectCounts counts;
  if (CollectPersons(input, subjects, counts) != 0) {
    return -1;
  }
  if (counts.mainCnt == 0 && input.object.animalCnt >= 1 && CollectAnimals(input, subjects, counts) != 0) {
    return -1;
  }
  VT_LOGD("Score personCnt: %d, mainCnt: %d, faceCnt: %d, animalCnt: %d, mainAnimalCnt: %d.",
          input.object.personCnt, counts.mainCnt, counts.faceCnt, input.object.animalCnt,
          counts.mainAnimalCnt);
  float compScore = 0.0f;
  VT_RETURN_IF_FAILED(CompositionScore(input.image, subjects, counts, compScore),
                      "Mass Point For Person Error.\n");

  float basicScore = input.iqa.clarity;
  float faceScore = 0.0f;
  int32_t scoreType = 2;
  if (input.object.personCnt >= 1) {
    // Penalties can push the face score below zero; the total never rewards that.
    const int32_t computedFaceScore = input.iqa.faceScore;  // a copy: std::max takes references
    faceScore = static_cast<float>(std::max(computedFaceScore, 0));
    scoreType = 0;
  } else if (counts.mainAnimalCnt >= 1) {
    faceScore = 100.0f;
    scoreType = 1;
  } else {
    basicScore = OrdinarySceneFrameScoreCal(input.iqa.clarity, input.iqa.layout, clarityWeight);
  }

  block.basicScore = basicScore;
  block.compScore = compScore;
  block.isJump = 0;
  block.jumpTime = 0;
  block.jumpScore = 0.0f;
  block.scoreType = scoreType;
  block.faceScore = faceScore;
  if (counts.mainCnt >= 1) {
    block.totalScore = 0.1f * compScore + (0.5f * faceScore + 0.3f * basicScore);
  } else if (counts.mainAnimalCnt >= 1) {
    block.totalScore = 0.25f * compScore + (0.25f * faceScore + 0.5f * basicScore);
  } else {
    block.totalScore = basicScore;
  }
  LogScoreLine(input, line, block, counts);
  return 0;
}

float OrdinarySceneFrameScoreCal(float clarityScore, float symmScore, float weightClarity) {
  const float weightAt60 = weightClarity * 100.0f;
  float weight = 0.0f;
  // The parabola sums run in double and are narrowed before the division.
  if (clarityScore < 60.0f) {
    const float slope = (weightAt60 - 100.0f) / 3600.0f;
    const double square = static_cast<double>(clarityScore) * clarityScore;
    weight = static_cast<float>(square * slope + 100.0) / 100.0f;
  } else {
    const float offset = clarityScore - 60.0f;
    const float slope = (60.0f - weightAt60) / 1600.0f;
    const double square = static_cast<double>(offset) * offset;
    weight = static_cast<float>(square * slope + weightAt60) / 100.0f;
  }
  const float basicScore = weight * clarityScore + (1.0f - weight) * symmScore;
  VT_LOGD("weightClarity: %f, clarityScore: %f, symmScore: %f, basicScore: %f.", weight, clarityScore,
          symmScore, basicScore);
  return basicScore;
}

int32_t UpdateFrameScore(const ActionInfo& action, int32_t motionDelayFrame, int64_t& lastJumpTime,
                         FixedRing<FrameTag, kFrameTagQueueMax>& queue) {
  if (action.isJump == 0) {
    return 0;
  }
  const int64_t jumpTime = action.jumpTime;
  // Each jump is applied once, even when its frame is not found.
  if (jumpTime == lastJumpTime) {
    return 0;
  }
  lastJumpTime = jumpTime;

  const int64_t queueSize = static_cast<int64_t>(queue.size());
  // Wide, so a negative motionDelayFrame of any size leaves the range empty.
  int64_t start = queueSize - motionDelayFrame;
  if (start < 0) {
    VT_LOGD("not enough %d frames", motionDelayFrame);
    start = 0;
  }
  VT_LOGD("queueSize %d, startIndex %d.", static_cast<int32_t>(queueSize),
          static_cast<int32_t>(std::min<int64_t>(start, INT32_MAX)));
  for (int64_t i = start; i < queueSize; ++i) {
    FrameTag& queued = queue[static_cast<std::size_t>(i)];
    VT_LOGD("queue time:%ld action time:%ld", static_cast<long>(queued.frameTime),
            static_cast<long>(jumpTime));
    if (queued.frameTime != jumpTime) {
      continue;
    }
    ScoreBlock& score = queued.score;
    score.jumpTime = queued.frameTime;
    score.isJump = action.isJump;
    score.jumpScore = action.jumpScore * 100.0f;
    score.totalScore = 0.6f * score.jumpScore +
                       (0.3f * score.basicScore + 0.05f * score.faceScore + 0.05f * score.compScore);
    VT_LOGD("curFrameIndex: %d, score basic: %f, faceScore: %f, compScore:%f, jumpScore: %f, totalScore %f.",
            static_cast<int32_t>(i), score.basicScore, score.faceScore, score.compScore, score.jumpScore,
            score.totalScore);
    return 0;
  }
  VT_LOGE("don't find sport frame, maybe time interval is too long!");
  return -1;
}

}  // namespace QVVimoraTag
