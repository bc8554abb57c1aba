/*
 * Each line of the input is split first; lines of other tags are only counted, and library lines
 * go to the Segmenter in order. The Segmenter takes a line as a sub-line of the last frame line if
 * it can, then checks that no announced sub-line is missing, and only then passes it to the call
 * boundaries, the open tag call or the frame logic. Runs, frames, tags and events are appended to
 * the caller's Capture, and the open call is the last element of its vector, marked by a flag. The
 * first error ends the parse, and Finish has to follow the last line.
 */
#include "tools/vimoratag/capture/capture_parser.h"

#include "tools/vimoratag/capture/capture_lines.h"

namespace vimoratag_tool {

namespace {

// Splits a capture into runs and calls. Frames are recognised by the
// OfflineParams frame line of dump mode when there is one, otherwise by the
// lines a Process call ends with: the score line (always on), the
// SetOutputData line (log switch on) or the error lines of VimoraTagProcess.
class Segmenter {
 public:
  Segmenter(const std::string& name, Capture& capture) : mName(name), mCapture(capture) {}

  // SubLine returns false both for a line of another kind and for a bad sub-line, so mError tells
  // the two apart. Dispatch returns nothing and reports through mError too.
  bool Line(int64_t number, const LibraryLine& line) {
    mNumber = number;
    if (line.level == 'D') Run().debugLines = true;
    if (!SubLine(line)) {
      if (!mError.empty()) return false;
      if (!CloseSubLines()) return false;
      Dispatch(line);
    }
    return mError.empty();
  }

  // The end of the input stands in for the next line: a last frame line still waiting for
  // sub-lines fails here.
  bool Finish() {
    if (!CloseSubLines()) return false;
    CloseFrame();
    CloseTag();
    return true;
  }

  const std::string& Error() const { return mError; }

 private:
  enum class Stage { kNone, kTheme, kPerson, kAnimal, kObject };

  // Returns false so that callers can report and leave in one statement. The line is a parameter
  // because missing sub-lines are reported at their frame line, not at the current one.
  bool Fail(int64_t line, const std::string& problem) {
    mError = mName + ":" + std::to_string(line) + ": " + problem;
    return false;
  }

  // A capture that starts after the Init line gets its run here, numbered by the current line and
  // with hasInit left false.
  CaptureRun& Run() {
    if (mCapture.runs.empty()) {
      mCapture.runs.emplace_back();
      mCapture.runs.back().line = mNumber;
    }
    return mCapture.runs.back();
  }

  // The pointer goes into a vector, so it must not be used after another frame or run is appended.
  CaptureFrame* OpenFrame() { return mFrameOpen ? &Run().frames.back() : nullptr; }
  CaptureTag* OpenTag() { return mTagOpen ? &Run().tags.back() : nullptr; }

  // The event stores the frame's index rather than its address, which stays right when the vector
  // grows. Frames, tags and resets thus keep their common order in events.
  CaptureFrame& NewFrame() {
    CloseFrame();
    CloseTag();
    CaptureRun& run = Run();
    run.frames.emplace_back();
    run.frames.back().line = mNumber;
    run.events.push_back({CaptureEventKind::kFrame, run.frames.size() - 1, mNumber});
    mFrameOpen = true;
    return run.frames.back();
  }
  void CloseFrame() { mFrameOpen = false; }
  void CloseTag() { mTagOpen = false; }

  // The frame that the current line belongs to: the open one unless it has
  // already ended (`ended`), otherwise a new one.
  CaptureFrame& FrameFor(bool ended) {
    // With no open frame the value of `ended` does not matter, so callers may pass false for a
    // null frame and still get a new one.
    CaptureFrame* frame = OpenFrame();
    if (frame == nullptr || ended) return NewFrame();
    return *frame;
  }

  // The theme, person, animal and object lines that follow a frame line.
  bool SubLine(const LibraryLine& line) {
    // The frame line shares the OfflineParams prefix but is left to FrameLine, which opens the
    // sub-lines.
    if (line.function != "OfflineOut" || !StartsWith(line.message, "OfflineParams:") ||
        StartsWith(line.message, "OfflineParams: Input Params:")) {
      return false;
    }
    struct Kind {
      const char* prefix;
      const char* format;
      Stage stage;
      const char* what;
    };
    static const Kind kKinds[] = {{"OfflineParams:theme_scene_conf:", kThemeFormat, Stage::kTheme, "scene"},
                                  {"OfflineParams:person_id:", kPersonFormat, Stage::kPerson, "person"},
                                  {"OfflineParams:animal_id:", kAnimalFormat, Stage::kAnimal, "animal"},
                                  {"OfflineParams:ordinaryObj_id:", kObjectFormat, Stage::kObject, "object"}};
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds) {
      if (StartsWith(line.message, k.prefix)) kind = &k;
    }
    // An OfflineOut line of no listed kind is no error; it ends the sub-lines like any other line.
    if (kind == nullptr) return false;
    CaptureFrame* frame = OpenFrame();
    // mSubOpen holds only from a frame line to the first line that is no sub-line, so a sub-line
    // after an interruption is refused even though its frame may still be open.
    if (frame == nullptr || !frame->hasInput || !mSubOpen) {
      return Fail(mNumber, std::string(kind->what) + " line without its frame line");
    }
    // Fill the next expected slot, in the order the dump writes them.
    std::vector<std::string> values;
    size_t column = 0;
    // Both sides are trimmed, so a newline that ends the format or a carriage return left on the
    // line is not taken for a mismatch.
    if (!MatchFormat(TrimRight(kind->format), TrimRight(line.message), values, column)) {
      return Fail(mNumber, std::string("truncated or malformed ") + kind->what + " line (column " +
                               std::to_string(column) + " of the message)");
    }
    std::string problem;
    Values v(values, problem);
    ObjectSet& object = frame->input.object;
    Stage expected = Stage::kNone;
    int32_t slot = 0;
    // Besides catching surplus lines, this bounds the slot: it is below the announced count, which
    // FrameLine has held to the record's limits before any array is indexed.
    if (!SlotAt(mConsumed, expected, slot)) {
      return Fail(mNumber, std::string("one ") + kind->what + " line more than the frame line at line " +
                               std::to_string(frame->line) + " announces");
    }
    // With one scene and two persons announced, the second sub-line must be person 0; an animal
    // line there fails even if animals are announced further on.
    if (expected != kind->stage) {
      return Fail(mNumber, std::string(kind->what) + " line where the frame line at line " +
                               std::to_string(frame->line) + " announces its " + NameOf(expected) + " lines");
    }
    bool ok = true;
    switch (kind->stage) {
      case Stage::kTheme:
        ok = VT_INT(v, frame->input.theme.theme[slot].scene, "scene") &&
             VT_FLOAT(v, frame->input.theme.theme[slot].confidence, "confidence");
        break;
      case Stage::kPerson:
        ok = ReadPerson(v, object.person[slot]);
        break;
      case Stage::kAnimal:
        ok = ReadAnimal(v, object.animal[slot]);
        break;
      case Stage::kObject:
        ok = ReadObject(v, object.ordinaryObj[slot]);
        break;
      case Stage::kNone:
        break;
    }
    if (!ok) return Fail(mNumber, problem);
    // Counted only once its values are stored, so mConsumed is also the position of the next
    // expected sub-line.
    ++mConsumed;
    return true;
  }

  // Reads the last frame of the last run, so a frame must exist. This holds while sub-lines are
  // open, as nothing is appended in between.
  int32_t CountOf(Stage stage) const {
    const FrameInputInfo& in = mCapture.runs.back().frames.back().input;
    int32_t count = 0;
    switch (stage) {
      case Stage::kTheme:
        count = in.theme.cnt;
        break;
      case Stage::kPerson:
        count = in.object.personCnt;
        break;
      case Stage::kAnimal:
        count = in.object.animalCnt;
        break;
      case Stage::kObject:
        count = in.object.ordinatyCnt;
        break;
      case Stage::kNone:
        break;
    }
    // A negative count announces nothing. Left negative, it would raise the position when SlotAt
    // subtracts it and shift the later kinds.
    return count < 0 ? 0 : count;
  }

  static const char* NameOf(Stage stage) {
    switch (stage) {
      case Stage::kTheme:
        return "scene";
      case Stage::kPerson:
        return "person";
      case Stage::kAnimal:
        return "animal";
      case Stage::kObject:
        return "object";
      case Stage::kNone:
        break;
    }
    return "";
  }

  // The dump writes the scene, person, animal and object lines in this
  // order, as many of each as the frame line counts: which one is the
  // `position`-th, and its slot.
  bool SlotAt(int32_t position, Stage& stage, int32_t& slot) const {
    // For 2 scenes, 1 person, 0 animals and 3 objects, position 4 becomes 2 after the scenes and 1
    // after the person, the animals take nothing, and 1 < 3 gives object slot 1. Position 6 is
    // past the end and returns false with the outputs untouched.
    for (Stage s : {Stage::kTheme, Stage::kPerson, Stage::kAnimal, Stage::kObject}) {
      const int32_t count = CountOf(s);
      if (position < count) {
        stage = s;
        slot = position;
        return true;
      }
      position -= count;
    }
    return false;
  }

  // At the first line after a frame line's sub-lines: all of them must be there.
  bool CloseSubLines() {
    if (!mSubOpen) return true;
    // Cleared before the check, so a frame line's sub-lines are closed once.
    mSubOpen = false;
    Stage stage = Stage::kNone;
    int32_t slot = 0;
    // A slot still to be filled means a line is missing. With 2 scenes and 3 persons announced and
    // 3 lines read, SlotAt gives person slot 1, and the slot is also the number of person lines
    // present: announced 3, held 1. Only the first incomplete kind is named.
    if (!SlotAt(mConsumed, stage, slot)) return true;
    const CaptureFrame& frame = mCapture.runs.back().frames.back();
    return Fail(frame.line, "frame line without its " + std::string(NameOf(stage)) + " lines: it announces " +
                                std::to_string(CountOf(stage)) + ", the capture holds " +
                                std::to_string(slot));
  }

  // Records the failure itself, so callers only need to return when it gives false.
  bool Match(const char* format, const LibraryLine& line, std::vector<std::string>& values,
             const char* what) {
    size_t column = 0;
    if (MatchFormat(TrimRight(format), TrimRight(line.message), values, column)) return true;
    Fail(mNumber, std::string("truncated or malformed ") + what + " (column " + std::to_string(column) +
                      " of the message)");
    return false;
  }

  // The entry lines of the other calls are tested first, and each closes whatever is open, so a
  // call whose closing line never came cannot absorb the lines of the next one.
  void Dispatch(const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    Values v(values, problem);
    if (fn == "VimoraTagInit" && msg == "Enter VimoraTagInit") {
      CloseFrame();
      CloseTag();
      CaptureRun* run = mCapture.runs.empty() ? nullptr : &mCapture.runs.back();
      // A run made by earlier lines, such as a debug line before Init, is taken over if it has no
      // Init and no events, and keeps its debugLines. In the other cases a new run starts, so two
      // Init lines in a row give two runs.
      if (run == nullptr || run->hasInit || !run->events.empty()) {
        mCapture.runs.emplace_back();
        run = &mCapture.runs.back();
      }
      run->hasInit = true;
      run->line = mNumber;
      return;
    }
    // Only the open call ends here. The run stays the current one, and calls logged before the
    // next Init line are still added to it.
    if (fn == "VimoraTagDeinit" && msg == "Enter VimoraTagDeinit.") {
      CloseFrame();
      CloseTag();
      return;
    }
    if (fn == "VimoraTagReset" && msg == "Enter VimoraTagReset.") {
      CloseFrame();
      CloseTag();
      CaptureRun& run = Run();
      // A reset has no record of its own, so its index of 0 refers to nothing.
      run.events.push_back({CaptureEventKind::kReset, 0, mNumber});
      ++run.resets;
      return;
    }
    if (fn == "VimoraTagGetTag" && msg == "Enter VimoraTagGetTag") {
      CloseFrame();
      CloseTag();
      CaptureRun& run = Run();
      run.tags.emplace_back();
      run.tags.back().line = mNumber;
      run.events.push_back({CaptureEventKind::kTag, run.tags.size() - 1, mNumber});
      mTagOpen = true;
      return;
    }
    // While a tag call is open, TagLine gets the line whatever its function is, so FrameLine runs
    // only with no tag open.
    if (CaptureTag* tag = OpenTag()) {
      TagLine(*tag, line);
      return;
    }
    FrameLine(line);
  }

  void TagLine(CaptureTag& tag, const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    // Values keeps a reference and reads the list at each conversion, so it can be built before
    // Match fills the list.
    Values v(values, problem);
    if (fn == "CheckGetTagParam" && StartsWith(msg, "OfflineParams: setTagInput:")) {
      if (!Match(kRequestFormat, line, values, "tag request line")) return;
      TagInputInfo& r = tag.request;
      if (!(VT_INT(v, r.id, "id") && VT_INT(v, r.startTimestamp, "startTimeStamp") &&
            VT_INT(v, r.endTimestamp, "endTimeStamp") && VT_INT(v, r.captureTimestamp, "captureTimestamp"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasRequest = true;
    } else if (fn == "GetTag" && msg == "SetTagOutput HEAT ESCAPE.") {
      tag.heatEscape = true;
    } else if (fn == "GenerateVMTScore" && line.level == 'I' && StartsWith(msg, "actionFrame:")) {
      if (!Match(kBestFormat, line, values, "best-frame line")) return;
      BestFrameLine& b = tag.best;
      if (!(VT_INT(v, b.action, "actionFrame") && VT_INT(v, b.person, "personFrame") &&
            VT_INT(v, b.other, "otherFrame") && VT_INT(v, b.capture, "captuerFrame") &&
            VT_INT(v, b.index, "vmFrameIndex") && VT_FLOAT(v, b.actionMax, "actionMax") &&
            VT_FLOAT(v, b.personMax, "personMax") && VT_FLOAT(v, b.otherMax, "otherMax") &&
            VT_FLOAT(v, b.captureMax, "captuerMax"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasBest = true;
    } else if (fn == "GetSimilarity" && line.level == 'I' && StartsWith(msg, "featureA's")) {
      if (!Match(kSimilarityFormat, line, values, "similarity line")) return;
      SimilarityLine s;
      // Both hasObj values are read and dropped: values are handed out in the format's order, and
      // leaving one out would shift each later field.
      int32_t hasObj = 0;
      if (!(VT_INT(v, s.jumpA, "isJump") && VT_INT(v, s.personsA, "personCnt") &&
            VT_INT(v, hasObj, "hasObj") && VT_INT(v, s.objA, "objId") && VT_FLOAT(v, s.scoreA, "score") &&
            VT_INT(v, s.jumpB, "isJump") && VT_INT(v, s.personsB, "personCnt") &&
            VT_INT(v, hasObj, "hasObj") && VT_INT(v, s.objB, "objId") && VT_FLOAT(v, s.scoreB, "score"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.similarity.push_back(s);
    } else if (fn == "SetTagOutput" && StartsWith(msg, "Vimora id is")) {
      if (!Match(kSummaryFormat, line, values, "tag summary line")) return;
      SummaryLine& s = tag.summary;
      // The printed texts are kept before conversion, since a number read back need not print the
      // same way.
      s.text = values;
      if (!(VT_INT(v, s.id, "id") && VT_INT(v, s.transCount, "trans count") &&
            VT_INT(v, s.simResult, "sim result") && VT_FLOAT(v, s.score, "score result") &&
            VT_INT(v, s.single, "single") && VT_INT(v, s.clip, "clip") && VT_INT(v, s.theme, "theme"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasSummary = true;
    } else if (fn == "SetTagOutput" && StartsWith(msg, "trans result is :")) {
      if (!Match(kSliceFormat, line, values, "slice line")) return;
      TransSlice slice{};
      if (!(VT_INT(v, slice.transFrameStartTime, "startTime") &&
            VT_INT(v, slice.transFrameEndTime, "endTime") && VT_INT(v, slice.transType, "transType") &&
            VT_INT(v, slice.detailTransType, "detailTransTYpe"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.summary.slices.push_back(slice);
    } else if (fn == "VimoraTagGetTag" && msg == "vimoraTag getTag success") {
      // Later lines count as frame lines again, until another tag call is entered.
      CloseTag();
    } else if (fn == "VimoraTagGetTag" || line.level == 'E') {
      // An error line of an inner function only leaves its text, and the first one stays. The call
      // counts as failed when VimoraTagGetTag itself logs something other than success, so failure
      // can be set while failed is false.
      if (tag.failure.empty()) tag.failure = fn + ": " + msg;
      if (fn == "VimoraTagGetTag") {
        tag.failed = true;
        CloseTag();
      }
    }
  }

  // A frame has ended at its output line or at the line of VimoraTagProcess.
  static bool Ended(const CaptureFrame* frame) {
    return frame == nullptr || frame->hasOutput || frame->refused;
  }

  // Lines of a call refused by the parameter checks, before any analysis:
  // after a frame's score line they start the next frame.
  static bool RefusedBeforeAnalysis(const std::string& fn, const std::string& msg) {
    return fn == "CheckProcessParam" ||
           (fn == "VimoraTagProcess" &&
            (StartsWith(msg, "handle =") || StartsWith(msg, "CheckProcessParam Failed") ||
             msg == "bypass VimoraTag algo."));
  }

  // Without dump mode no line marks the start of a call. Each branch therefore tells FrameFor
  // which marks on the open frame show that its call is already past this line, and the line then
  // begins the next frame.
  void FrameLine(const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    Values v(values, problem);
    CaptureFrame* open = OpenFrame();
    if (fn == "OfflineOut" && StartsWith(msg, "OfflineParams: Input Params:")) {
      if (!Match(kFrameFormat, line, values, "frame line")) return;
      // Matching comes first, so a malformed frame line adds no frame; a matched one starts a new
      // frame whatever the open one holds.
      CaptureFrame& frame = NewFrame();
      if (!ReadFrame(v, frame.input)) {
        Fail(mNumber, problem);
        return;
      }
      const ObjectSet& o = frame.input.object;
      // SubLine indexes the record's arrays with slots below these counts, so a count that is too
      // large must stop the parse before sub-lines are accepted. Negative counts pass and are read
      // as zero by CountOf.
      if (o.personCnt > VIMORATAG_MAX_OBJECTS || o.animalCnt > VIMORATAG_MAX_OBJECTS ||
          o.ordinatyCnt > VIMORATAG_MAX_OBJECTS || frame.input.theme.cnt > VIMORATAG_MAX_SCENES) {
        Fail(mNumber, "frame line announces more persons, animals, objects or scenes than the record holds");
        return;
      }
      frame.hasInput = true;
      mSubOpen = true;
      mConsumed = 0;
    } else if (fn == "GetScore" && line.level == 'I' && StartsWith(msg, "Score personCnt:")) {
      if (!Match(kScoreFormat, line, values, "score line")) return;
      // A frame has one score line, so with the log switch and dump mode off, three score lines in
      // a row give three frames.
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput || open->refused));
      if (!ReadScore(v, values, frame.score)) {
        Fail(mNumber, problem);
        return;
      }
      frame.hasScore = true;
    } else if (fn == "VmtProcess" && (msg == "HEAT ESCAPE." || msg == "FRONT CAMERA.")) {
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput));
      (msg == "HEAT ESCAPE." ? frame.heatEscapeLine : frame.frontCameraLine) = true;
    } else if (fn == "UpdateFrameScore" && StartsWith(msg, "curFrameIndex:")) {
      if (!Match(kJumpFormat, line, values, "jump update line")) return;
      // A score does not end the frame for this line: a jump update after the score line still
      // belongs to the same call.
      CaptureFrame& frame = FrameFor(open != nullptr && open->hasOutput);
      // The four values between the index and the total are read into a throwaway variable to
      // reach the total in its place.
      float skip = 0;
      if (!(VT_INT(v, frame.jumpQueueIndex, "curFrameIndex") && VT_FLOAT(v, skip, "basic") &&
            VT_FLOAT(v, skip, "faceScore") && VT_FLOAT(v, skip, "compScore") &&
            VT_FLOAT(v, skip, "jumpScore") && VT_FLOAT(v, frame.jumpTotal, "totalScore"))) {
        Fail(mNumber, problem);
        return;
      }
      frame.jumpUpdate = true;
    } else if (fn == "SetOutputData" && StartsWith(msg, "mLux is")) {
      if (!Match(kOutputFormat, line, values, "output line")) return;
      CaptureFrame& frame = FrameFor(open != nullptr && open->hasOutput);
      float lux = 0;
      int32_t skip = 0;
      if (!(VT_FLOAT(v, lux, "mLux") && VT_INT(v, skip, "camearaid") && VT_INT(v, skip, "lightThresh1") &&
            VT_INT(v, skip, "lightThresh2") && VT_INT(v, frame.luxRes, "lux res"))) {
        Fail(mNumber, problem);
        return;
      }
      frame.hasOutput = true;
      // The output line completes the call, so whatever frame line follows opens a new frame.
      CloseFrame();
    } else if (fn == "SetInputData" && StartsWith(msg, "memcpy_s failed")) {
      FrameFor(open != nullptr && (open->hasScore || open->hasOutput)).notDumped = true;
    } else if (fn == "VimoraTagProcess") {
      // After a score line, a refusal by the parameter checks can only come from the next call and
      // gets its own frame, while another VimoraTagProcess line marks the scored frame itself as
      // refused.
      CaptureFrame& frame = FrameFor(Ended(open) || (open->hasScore && RefusedBeforeAnalysis(fn, msg)));
      // Closing only clears the flag, so `frame` stays valid for the lines below.
      CloseFrame();
      // In bypass mode every call succeeds without work.
      if (msg == "bypass VimoraTag algo.") return;
      frame.refused = true;
      // An error line of the failing step may already have filled this in, and the earlier, more
      // specific text is kept.
      if (frame.refusal.empty()) frame.refusal = fn + ": " + msg;
    } else if (line.level == 'E' && fn != "VimoraTagDeinit" && fn != "VimoraTagReset") {
      // The failing step's own line comes before the line of VimoraTagProcess.
      CaptureFrame& frame = FrameFor(Ended(open) || (open->hasScore && RefusedBeforeAnalysis(fn, msg)));
      // The frame stays open and is not yet refused; that follows with the line of
      // VimoraTagProcess. An error that the library recovers from leaves only its text.
      if (frame.refusal.empty()) frame.refusal = fn + ": " + msg;
    }
  }

  std::string mName;
  Capture& mCapture;
  // Empty as long as nothing has failed; Line tests this to decide its result.
  std::string mError;
  int64_t mNumber = 0;
  // Flags rather than pointers, because the vectors move their elements as they grow. At most one
  // of the frame and tag flags is set at a time.
  bool mFrameOpen = false;
  bool mTagOpen = false;
  bool mSubOpen = false;
  int32_t mConsumed = 0;  // sub-lines read after the open frame line
};

}  // namespace

// The capture is emptied first, so nothing of an earlier parse remains. On failure it holds what
// was read up to the bad line and is not a complete result.
bool ParseCapture(std::istream& in, const std::string& name, Capture& capture, std::string& error) {
  capture = Capture{};
  Segmenter segmenter(name, capture);
  std::string text;
  int64_t number = 0;
  LibraryLine line;
  while (std::getline(in, text)) {
    ++number;
    ++capture.lines;
    bool malformed = false;
    if (!SplitLibraryLine(text, line, malformed)) {
      // A damaged line of the library's own tag stops the parse instead of being skipped, since a
      // lost line could move later lines to the wrong call.
      if (malformed) {
        error =
            name + ":" + std::to_string(number) +
            ": truncated or malformed line of the library's tag (expected \"[L] FUNCTION : LINE [VimoraTag] "
            "MESSAGE\")";
        return false;
      }
      ++capture.otherLines;
      continue;
    }
    ++capture.libraryLines;
    if (!segmenter.Line(number, line)) {
      error = segmenter.Error();
      return false;
    }
  }
  // getline ends the loop at the end of input and on a read error alike. This is checked before
  // Finish, so a broken stream is not reported as missing sub-lines; the error names the line that
  // could not be read.
  if (in.bad()) {
    error = name + ":" + std::to_string(number + 1) + ": read error";
    return false;
  }
  if (!segmenter.Finish()) {
    error = segmenter.Error();
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
