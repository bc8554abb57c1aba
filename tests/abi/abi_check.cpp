// Checks the compiled layout of every boundary record against the checked-in
// interface description api/abi.txt ("record NAME SIZE" and
// "field RECORD.FIELD OFFSET" lines; "symbol NAME" lines are checked against
// the shared object by check_symbols.cmake). A record that changes size, a
// field that moves, or a description line that no longer matches fails.
//
//   vimoratag_abi_check FILE     compare, exit 1 on any difference
//   vimoratag_abi_check --print  write the description of this build
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "QvVimoraTag.h"

namespace {

// Turns the compiled sizes and offsets of the interface records into text lines and compares them
// with the lines of a description file. kLayout holds the numbers, CompiledLines renders them as
// "kind name value", and DescribedLines rebuilds the same form from the file, so main can compare
// two sets by plain string equality. It does so in both directions, which finds stale description
// lines as well as missing ones. The exit status is 0 for a match or a print, 1 for differences
// and 2 for wrong usage or an unusable description.
struct Entry {
  const char* kind;
  const char* name;
  std::size_t value;
};

// The name and the measured type come from one argument, so they cannot drift apart:
// RECORD(BoxInfo) becomes {"record", "BoxInfo", sizeof(BoxInfo)}.
#define RECORD(r) \
  Entry { "record", #r, sizeof(r) }
// Adjacent literals join into one name: FIELD(BoxInfo, ymin) gives "BoxInfo.ymin" with the byte
// offset of ymin from the start of BoxInfo.
#define FIELD(r, f) \
  Entry { "field", #r "." #f, offsetof(r, f) }

// Kept by hand: a record or field is compared only through its entry here. A new one needs both an
// entry and a line in the description, otherwise the side that has it is reported as a difference.
const Entry kLayout[] = {
    RECORD(InitParam),
    FIELD(InitParam, configPath),
    FIELD(InitParam, reserved),
    RECORD(ProcessParam),
    FIELD(ProcessParam, heatEscape),
    FIELD(ProcessParam, inputInfo),
    FIELD(ProcessParam, outputInfo),
    FIELD(ProcessParam, reserved),
    RECORD(GetTagParam),
    FIELD(GetTagParam, inputInfo),
    FIELD(GetTagParam, outputInfo),
    FIELD(GetTagParam, reserved),
    RECORD(BoxInfo),
    FIELD(BoxInfo, xmin),
    FIELD(BoxInfo, ymin),
    FIELD(BoxInfo, xmax),
    FIELD(BoxInfo, ymax),
    FIELD(BoxInfo, conf),
    RECORD(KeyPoint),
    FIELD(KeyPoint, x),
    FIELD(KeyPoint, y),
    FIELD(KeyPoint, score),
    RECORD(PersonInfo),
    FIELD(PersonInfo, person_id),
    FIELD(PersonInfo, person_isBodyExist),
    FIELD(PersonInfo, person_isFaceExist),
    FIELD(PersonInfo, person_isSmile),
    FIELD(PersonInfo, person_isChild),
    FIELD(PersonInfo, person_isOpenEye),
    FIELD(PersonInfo, person_isDecorous),
    FIELD(PersonInfo, person_isMainPeople),
    FIELD(PersonInfo, person_isValidPeople),
    FIELD(PersonInfo, person_isCurrentMatch),
    FIELD(PersonInfo, person_smileScore),
    FIELD(PersonInfo, openEyeScore),
    FIELD(PersonInfo, decorousScore),
    FIELD(PersonInfo, faceArea),
    FIELD(PersonInfo, reserved0),
    FIELD(PersonInfo, person_pose),
    FIELD(PersonInfo, person_faceBox),
    FIELD(PersonInfo, person_bodyBbox),
    FIELD(PersonInfo, person_bodyKpts),
    FIELD(PersonInfo, reserved1),
    RECORD(AnimalInfo),
    FIELD(AnimalInfo, animal_id),
    FIELD(AnimalInfo, animal_isFaceExist),
    FIELD(AnimalInfo, animal_cls),
    FIELD(AnimalInfo, animal_faceBox),
    FIELD(AnimalInfo, animal_bodyBbox),
    FIELD(AnimalInfo, reserved),
    RECORD(ObjectInfo),
    FIELD(ObjectInfo, ordinaryObj_id),
    FIELD(ObjectInfo, cls),
    FIELD(ObjectInfo, bbox),
    FIELD(ObjectInfo, reserved),
    RECORD(SceneConf),
    FIELD(SceneConf, scene),
    FIELD(SceneConf, confidence),
    RECORD(GyroInfo),
    FIELD(GyroInfo, x),
    FIELD(GyroInfo, y),
    FIELD(GyroInfo, z),
    RECORD(ImageInfo),
    FIELD(ImageInfo, data),
    FIELD(ImageInfo, reserved),
    FIELD(ImageInfo, ds),
    FIELD(ImageInfo, w),
    FIELD(ImageInfo, h),
    FIELD(ImageInfo, stridew),
    FIELD(ImageInfo, stridel),
    FIELD(ImageInfo, channel),
    FIELD(ImageInfo, format),
    RECORD(IqaInfo),
    FIELD(IqaInfo, isFyroMove),
    FIELD(IqaInfo, clarity),
    FIELD(IqaInfo, layout),
    FIELD(IqaInfo, faceScore),
    RECORD(TransInfo),
    FIELD(TransInfo, time),
    FIELD(TransInfo, encodeTime),
    FIELD(TransInfo, type),
    FIELD(TransInfo, detailType),
    FIELD(TransInfo, reserved),
    RECORD(ActionInfo),
    FIELD(ActionInfo, isJump),
    FIELD(ActionInfo, jumpTime),
    FIELD(ActionInfo, jumpScore),
    RECORD(MotionInfo),
    FIELD(MotionInfo, cls),
    FIELD(MotionInfo, qvmotion),
    FIELD(MotionInfo, reserved),
    FIELD(MotionInfo, morphy),
    RECORD(ObjectSet),
    FIELD(ObjectSet, personCnt),
    FIELD(ObjectSet, animalCnt),
    FIELD(ObjectSet, animalBodyCnt),
    FIELD(ObjectSet, ordinatyCnt),
    FIELD(ObjectSet, person),
    FIELD(ObjectSet, animal),
    FIELD(ObjectSet, ordinaryObj),
    RECORD(ThemeInfo),
    FIELD(ThemeInfo, detFrame),
    FIELD(ThemeInfo, valid),
    FIELD(ThemeInfo, cnt),
    FIELD(ThemeInfo, theme),
    RECORD(FrameInputInfo),
    FIELD(FrameInputInfo, cameraid),
    FIELD(FrameInputInfo, isFront),
    FIELD(FrameInputInfo, angle),
    FIELD(FrameInputInfo, exposureTime),
    FIELD(FrameInputInfo, luxIndex),
    FIELD(FrameInputInfo, frameTime),
    FIELD(FrameInputInfo, frameNumber),
    FIELD(FrameInputInfo, gyroInfo),
    FIELD(FrameInputInfo, image),
    FIELD(FrameInputInfo, iqa),
    FIELD(FrameInputInfo, trans),
    FIELD(FrameInputInfo, action),
    FIELD(FrameInputInfo, motion),
    FIELD(FrameInputInfo, object),
    FIELD(FrameInputInfo, theme),
    RECORD(FrameResult),
    FIELD(FrameResult, type),
    FIELD(FrameResult, value),
    FIELD(FrameResult, reserved),
    RECORD(FrameOutputInfo),
    FIELD(FrameOutputInfo, results),
    RECORD(TagInputInfo),
    FIELD(TagInputInfo, id),
    FIELD(TagInputInfo, startTimestamp),
    FIELD(TagInputInfo, endTimestamp),
    FIELD(TagInputInfo, captureTimestamp),
    RECORD(TransSlice),
    FIELD(TransSlice, transFrameStartTime),
    FIELD(TransSlice, transFrameEndTime),
    FIELD(TransSlice, reserved0),
    FIELD(TransSlice, transType),
    FIELD(TransSlice, detailTransType),
    FIELD(TransSlice, reserved1),
    RECORD(TagOutputInfo),
    FIELD(TagOutputInfo, scoreResult),
    FIELD(TagOutputInfo, simResult),
    FIELD(TagOutputInfo, transCount),
    FIELD(TagOutputInfo, transSlice),
    FIELD(TagOutputInfo, single),
    FIELD(TagOutputInfo, clipScene),
    FIELD(TagOutputInfo, themeScene),
};

#undef RECORD
#undef FIELD

// With a GetTagParam of 32 bytes, its entry becomes "record GetTagParam 32". The set sorts the
// lines and folds an entry listed twice into one, so the count main reports is of distinct lines.
std::set<std::string> CompiledLines() {
  std::set<std::string> lines;
  for (const Entry& e : kLayout) {
    lines.insert(std::string(e.kind) + " " + e.name + " " + std::to_string(e.value));
  }
  return lines;
}

// The record and field lines of the description, without comments and blanks.
bool DescribedLines(const char* path, std::set<std::string>& lines) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    // Declared inside the loop, so each line starts with four empty words. Extraction that runs
    // out of input leaves the rest empty: "record InitParam" ends with an empty value, and a blank
    // line with an empty kind.
    std::string kind, name, value, extra;
    words >> kind >> name >> value >> extra;
    // Must come before the shape test below: a comment may have any number of words, and a symbol
    // line has no value, so both would otherwise count as malformed.
    if (kind.empty() || kind[0] == '#' || kind == "symbol") continue;
    // The value is only required to be present and stays text. "032" passes here but does not
    // equal a compiled "32", so it shows up later as a difference.
    if ((kind != "record" && kind != "field") || value.empty() || !extra.empty()) {
      std::cerr << path << ": malformed line: " << line << "\n";
      return false;
    }
    // Joined with single spaces exactly as in CompiledLines, so indentation and column alignment
    // in the description do not affect the comparison.
    lines.insert(kind + " " + name + " " + value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vimoratag_abi_check FILE | --print\n";
    return 2;
  }
  const std::set<std::string> compiled = CompiledLines();
  // Prints from the array rather than from the set, so the output keeps the declaration order of
  // kLayout instead of alphabetical order.
  if (std::string(argv[1]) == "--print") {
    for (const Entry& e : kLayout) std::cout << e.kind << " " << e.name << " " << e.value << "\n";
    return 0;
  }
  std::set<std::string> described;
  // Status 2 keeps an unreadable or malformed description apart from a real layout mismatch, which
  // ends with 1.
  if (!DescribedLines(argv[1], described)) return 2;
  int differences = 0;
  // A changed number counts twice, once per loop. If a record described with 32 bytes now has 40,
  // its line with 40 is compiled but not described and its line with 32 is described but not
  // compiled, giving 2 differences.
  for (const std::string& line : compiled) {
    if (described.count(line) == 0) {
      std::cout << "compiled but not described: " << line << "\n";
      ++differences;
    }
  }
  for (const std::string& line : described) {
    if (compiled.count(line) == 0) {
      std::cout << "described but not compiled: " << line << "\n";
      ++differences;
    }
  }
  std::cout << compiled.size() << " layout lines, " << differences << " differences\n";
  // The count itself is not returned, because POSIX systems keep only the low 8 bits of an exit
  // status: 256 differences would read as 0.
  return differences == 0 ? 0 : 1;
}
