#!/usr/bin/env python3
"""Line and branch coverage per folder from `llvm-cov export` (scripts/coverage.sh).

Usage: coverage_report.py COVERAGE_JSON SOURCE_ROOT

A branch is one outcome (true or false) of a condition. The library's floor is
counted over the branches the six exported functions can reach: EXCLUDED lists,
by file and line, the outcomes that no caller of the six functions can produce,
with the reason. An excluded outcome that the corpora do reach after all is
reported, so the list stays true. Exits 1 below the floor.
"""
import json
import os
import subprocess
import sys

# Of the branches the six functions can reach, the corpora must reach this share.
BRANCH_FLOOR = 90.0

# The library's folders; everything else reported (the tool's session reader
# and capture parser) is shown but has no floor.
LIBRARY = ("api", "analyzer", "tag", "score", "similarity", "transition", "theme", "diag", "config", "log",
           "bounded", "platform", "core", "include")

# (file, scope, condition, reason): the unreached outcomes of the branches in
# scope (a line, a (first, last) range of lines, or a function: every function
# whose name contains the text) whose condition reads exactly `condition`
# ("" for any) are left out of the floor.
# Reasons, named once.
COPY = "fixed-size copy between the analyzer's own records: memcpy_s cannot fail"
ALWAYS0 = "the step always returns 0"
ALLOC = "allocation failure (non-throwing new of a fixed size)"
LOGGED = "a [D] line inside a block that runs only while the log switch is on"
CHECKED = "refused earlier by CheckProcessParam"
TESTONLY = "a plain C or test-only form: the six functions use a processor form or never call it"
FORMATS = ("decided by the library's own constant formats, which use no flag, width, %i or %% (the prefix's "
           "'-' and widths are written without the formatter)")
HUGE = ("reachable only with a frame of more than 26 million pixels (a 40 MB buffer); the frame fuzzer's "
        "images stop at 16 MB")
STALLED = ("a hue bin at which 0.001 no longer counts holds over 16000: some 16 million samples of one hue in "
           "one stream, hours of frames")
FIXED_STEP = "the analyzer samples at the fixed step"
BINARY_CELLS = "Binarize makes every hash cell 0 or 1, so the plain fallback never runs"
RHYTHM = ("a clip window holds at most 120 frame tags, fewer than the 200 samples before the rhythm detector "
          "decides")



def cpu_has_avx2():
    try:
        with open("/proc/cpuinfo") as f:
            return any("avx2" in line.split() for line in f if line.startswith("flags"))
    except OSError:
        return False


# The hash, the hue count and the distance choose their AVX2 or SSE2 forms when called:
# on this processor one of them is never reached through the six functions
# (the tests compare both with the plain form).
if cpu_has_avx2():
    OTHER_FORM = "the SSE2 form, which a processor with AVX2 (this one) does not take"
    PROCESSOR_FORMS = [
        ("similarity/ahash_sse2.cpp", "BandSums", "", OTHER_FORM + " for blocks 16 to 95 pixels wide"),
        ("similarity/ahash_sse2.cpp", "BlockValuesByBands", "", OTHER_FORM + " for blocks 16 to 95 pixels wide"),
        ("similarity/ahash_sse2.cpp", "BlockSumSse2::Row", "", OTHER_FORM + " for blocks 16 to 95 pixels wide"),
        ("similarity/ahash_blocks.h", "ahash_sse2.cpp:void QVVimoraTag::ahash_blocks::BlockValuesExactInt",
         "x < chunkBytes", "the AVX2 form hands the SSE2 form only blocks narrower than one chunk here"),
        ("similarity/ahash_sse2.cpp", "AHash12x12BlockValues_SSE2", "CheckPlane", "the AVX2 form checked the "
         "plane before it hands the other block widths to the SSE2 form"),
        ("similarity/ahash_sse2.cpp", "AHash12x12BlockValues_SSE2", "grid.blockW", OTHER_FORM + " for blocks 16 "
         "to 79 pixels wide"),
        ("similarity/ahash.cpp", "AHash12x12BlockValues(", "CpuHasAvx2", "this processor has AVX2"),
        ("theme/hue_count_sse2.cpp", "", "", OTHER_FORM),
        ("theme/main_hue_detection.cpp", "CountSampledHues(", "CpuHasAvx2", "this processor has AVX2"),
        ("theme/hue_count_avx2.cpp", "CountSampledHues_AVX2", "step != kSampleStep", FIXED_STEP),
        ("similarity/hash_distance_sse2.cpp", "", "", OTHER_FORM),
        ("similarity/hash_distance_avx2.cpp", "ShiftedHashDistance_AVX2", "PackWords", BINARY_CELLS),
        ("similarity/hash_distance_avx2.cpp", "MismatchCounts", "K < ", "a template constant: each shift's "
         "instance compiles one side only"),
    ]
else:
    OTHER_FORM = "the AVX2 form, which this processor cannot run"
    PROCESSOR_FORMS = [
        ("similarity/ahash_avx2.cpp", "", "", OTHER_FORM),
        ("theme/hue_count_avx2.cpp", "", "", OTHER_FORM),
        ("similarity/ahash.cpp", "AHash12x12BlockValues(", "CpuHasAvx2", "this processor has no AVX2"),
        ("theme/main_hue_detection.cpp", "CountSampledHues(", "CpuHasAvx2", "this processor has no AVX2"),
        ("theme/hue_count_sse2.cpp", "CountSampledHues_SSE2", "step != kSampleStep", FIXED_STEP),
        ("similarity/hash_distance_avx2.cpp", "", "", OTHER_FORM),
        ("similarity/hash_distance_sse2.cpp", "ShiftedHashDistance_SSE2", "PadCells", BINARY_CELLS),
    ]

EXCLUDED = PROCESSOR_FORMS + [
    ("similarity/ahash_blocks.h", "ahash_sse2.cpp:unsigned int QVVimoraTag::ahash_blocks::SumOneBlock", "case",
     "blocks 16 to 79 pixels wide take the band sums of the SSE2 form, or the AVX2 form"),
    ("similarity/ahash_sse2.cpp", "BlockSumSse2::Sum<", "", "serves blocks 16 to 79 pixels wide one by one, "
     "which take the band sums of the SSE2 form, or the AVX2 form"),
    ("analyzer/lux.cpp", 19, "VT_LOGD", LOGGED),
    ("analyzer/pipeline.cpp", "SetInputData", "err != kMemcpyOk", COPY),
    ("analyzer/pipeline.cpp", "SetInputData", "camera == CAMERA_INDEX_MAP.end()", "the camera ids CheckProcessParam "
     "lets through are all in the table"),
    ("analyzer/pipeline.cpp", "SetInputData", "index ", "the table's indices are 0, 2, 4 and 6"),
    ("analyzer/pipeline.cpp", "VmtProcess", "GetSmoothLux() != 0", ALWAYS0 + " (GetSmoothLux)"),
    ("analyzer/pipeline.cpp", "VmtProcess", "GetTransClip() != 0", ALWAYS0 + " (GetTransClip)"),
    ("analyzer/pipeline.cpp", "VmtProcess", "GetTrans() != 0", "GetTrans fails only when its fixed-size copy does"),
    ("analyzer/pipeline.cpp", "VmtProcess", "GetHumanFaceScore", "GetHumanFaceScore fails only when a fixed-size "
     "copy does"),
    ("analyzer/vimora_tag.cpp", "InitHandle", "VT_LOGD", LOGGED),
    ("analyzer/vimora_tag.cpp", "InitHandle", "ThemeAlgoInit", ALLOC + " in ThemeAlgoInit"),
    ("api/vimora_tag_api.cpp", 66, "", ALLOC + " of the analyzer"),
    ("api/vimora_tag_api.cpp", 98, "", ALWAYS0 + " (setHeatEscape)"),
    ("api/vimora_tag_api.cpp", 102, "", "SetInputData fails only on a failed fixed-size copy or a camera "
     "the check has refused"),
    ("api/vimora_tag_api.cpp", 110, "", ALWAYS0 + " (SetOutputData)"),
    ("api/vimora_tag_api.cpp", 133, "VT_LOGD_AS", LOGGED),
    ("api/vimora_tag_api.cpp", 140, "", ALWAYS0 + " (setTagInput)"),
    ("api/vimora_tag_api.cpp", 148, "", "SetTagOutput fails only when its copy of at most 45 slots does"),
    ("api/vimora_tag_api.cpp", 167, "", ALWAYS0 + " (ResetHandle)"),
    ("api/vimora_tag_api.cpp", 187, "", ALWAYS0 + " (DeinitHandle)"),
    ("bounded/memcpy_s.cpp", 14, "", "every caller copies between distinct objects"),
    ("bounded/memcpy_s.cpp", 20, "", "no caller passes a null pointer or a destination beyond the maximum"),
    ("bounded/memcpy_s.cpp", 21, "", "every caller copies between distinct objects"),
    ("bounded/memcpy_s.cpp", 25, "", "no caller passes a destination size of 0 or beyond the maximum"),
    ("bounded/memcpy_s.cpp", 28, "", "no caller passes a null destination"),
    ("bounded/memcpy_s.cpp", 31, "", "no caller passes a null source"),
    ("bounded/memcpy_s.cpp", 39, "", "only an empty copy or an overlap is left here; no caller overlaps"),
    ("config/xml_config.cpp", 80, "name != nullptr", "tinyxml2 gives every element a name"),
    ("config/xml_config.cpp", 269, "", "tinyxml2 gives every element a name"),
    ("config/xml_config.cpp", 296, "path == nullptr", "CheckInitParam refuses a null configPath"),
    ("config/xml_config.cpp", 297, "VT_LOGE_AS", "CheckInitParam refuses a null configPath"),
    ("config/xml_config.cpp", 308, "value == nullptr", "every caller passes the address of a field"),
    ("config/xml_config.cpp", 325, "value == nullptr", "every caller passes the address of a field"),
    ("config/xml_config.cpp", 340, "value == nullptr", "every caller passes the address of a field"),
    ("core/fixed_ring.h", "pop_front", "mSize > 0", "pop_front is called on a non-empty ring only"),
    ("diag/draw_box.cpp", 36, "", "boxes that pass drawRectangle's checks give strips inside the plane"),
    ("diag/draw_box.cpp", 39, "", "boxes that pass drawRectangle's checks give strips inside the plane"),
    ("diag/draw_box.cpp", 43, "", "the dump draws only on a plane of positive size"),
    ("diag/draw_box.cpp", 55, "", "the box sides checked by drawRectangle give strips of positive length"),
    ("diag/draw_box.cpp", 70, "", "thickness 1 or 2 against a row of at least 2 pixels: strips never overlap"),
    ("diag/draw_box.cpp", 75, "", "strips never overlap (above)"),
    ("diag/draw_box.cpp", 79, "", "strips never overlap (above)"),
    ("diag/draw_box.cpp", 89, "", "the dump draws into its own buffer, which exists when it draws"),
    ("diag/dump.cpp", 29, "written > 0", "the name always has at least the \".raw\" suffix"),
    ("diag/dump.cpp", 57, "", "both buffers written exist when the dump writes"),
    ("diag/dump.cpp", 60, "", "a write error of the local file system (EINTR, a full disk)"),
    ("diag/dump.cpp", 63, "", "a write error of the local file system (a full disk)"),
    ("diag/dump.cpp", 75, "", ALLOC + " of the dump buffer"),
    ("diag/dump.cpp", 94, "", "both folder names have the same length, so the first name fails first"),
    ("diag/dump.cpp", 116, "", "the copy before has shown the plane fits"),
    ("diag/dump.cpp", 117, "planeFits", "the copy before has shown the plane fits"),
    ("platform/platform_host.cpp", 23, "", "every priority the library logs with is named in the switch"),
    ("platform/platform_host.cpp", 44, "", "a log text is at most 4095 bytes, less than the line's room"),
    ("score/composition.cpp", 68, "", "weights are ratios of positive box areas"),
    ("score/composition.cpp", 128, "", COPY),
    ("score/face_score.cpp", 24, "", "called only for frames with persons"),
    ("score/face_score.cpp", "GetHumanFaceScore", "faceNum >= VIMORATAG_MAX_OBJECTS",
     "at most ten persons are walked"),
    ("score/face_score.cpp", "GetHumanFaceScore", "err != 0", COPY),
    ("score/frame_score.cpp", "CollectPersons", "err != 0", COPY),
    ("score/frame_score.cpp", "CompositionScore", "MassPointForPerson", "MassPointForPerson fails only when a "
     "fixed-size copy does"),
    ("score/frame_score.cpp", "GetScore", "VT_RETURN_IF_FAILED", COPY),
    ("score/frame_score.h", "StableSortLargestFirst", "n > kIndexedMax", "the callers sort at most ten persons or "
     "animals"),
    ("score/frame_score.h", (91, 96), "", "the record-by-record sort of more than ten records: the callers sort at "
     "most ten"),
    ("tag/get_tag.cpp", 80, "VT_RETURN_IF_FAILED", "RunBestFrame fails only on a fixed-size copy or a "
     "window bound that it clamps itself"),
    ("tag/get_tag.cpp", 81, "VT_RETURN_IF_FAILED", "GenerateVMTTheme always returns 0"),
    ("tag/get_tag.cpp", 86, "VT_RETURN_IF_FAILED", "GenerateVMTSim always returns 0"),
    ("tag/get_tag.cpp", "CopyFrameQueue", "haveTags", "a request with an empty queue has failed before"),
    ("tag/get_tag.cpp", 127, "VT_LOGD", LOGGED),
    ("tag/tag_output.cpp", 16, "", "a copy of at most 45 slots into the 45-slot result cannot fail"),
    ("transition/trans_clip.cpp", 23, "", "CheckProcessParam refuses other angles"),
    ("transition/trans_clip.cpp", 44, "", COPY),
    ("core/fixed_ring.h", "FixedRing<int, 5ul>::push_back", "mSize >= N", "the light history drops its oldest "
     "entry before it pushes"),
    ("log/fast_format.cpp", "ParseConversion", "", FORMATS),
    ("log/fast_format.cpp", "FormatInteger", "", FORMATS),
    ("log/fast_format.cpp", "PutField", "", FORMATS),
    ("log/fast_format.cpp", "FormatWithSubset", "case '%'", FORMATS),
    ("log/fast_format.cpp", "FormatWithSubset", "s == nullptr", "no log line passes a null string"),
    ("score/face_score.cpp", "GetFaceScore", "face.person_isValidPeople != 0", "only valid persons become faces"),
    ("score/frame_score.cpp", "LogScoreLine", "VT_LOGI_AS", "the score line is written only for frames without "
     "heat escape"),
    ("theme/clip_scene.cpp", "GenerateVMTTheme", "minFrames", RHYTHM),
    ("theme/clip_scene.cpp", "SnippetSceneDetection", "rhythm == 2", RHYTHM),
    ("theme/clip_scene.cpp", "VideoWholeSceneDetection", "rhythm == 2", RHYTHM),
    ("theme/clip_scene.cpp", "GetSceneByClassRecall(", "", "the string form serves the analyzer's adaptor, "
     "called by the tests only"),
    ("theme/dynamic_rhythm_detection.cpp", "Classify", "", RHYTHM),
    ("theme/dynamic_rhythm_detection.cpp", "Sample<false>", "kTrack", "the template's constant"),
    ("score/best_frame.cpp", "InTransition(", "", "the merged spans always hold the request's at most 45 "
     "slices, so the slice-by-slice test serves the tests only"),
    ("score/best_frame.cpp", "MergeTransitionSpans", "count > TransitionSpans::kCapacity", "a request has at "
     "most 45 slices"),
    ("score/best_frame.cpp", "MergeTransitionSpans", "type != kSliceTransitionType4", "slices hold types 3 and "
     "4 only"),
    ("score/best_frame.cpp", "GenerateVMTScore", "useSpans", "a request has at most 45 slices"),
    ("score/best_frame.cpp", "GenerateVMTScore", "sigmaVar", "the weight of a half width of 1 or more is "
     "positive"),
    ("score/best_frame.cpp", "GenerateVMTScore", "halfWidth", "the half width is clamped to the window just "
     "above"),
    ("score/best_frame.cpp", "GenerateVMTScore", "err != 0", COPY),
    ("log/vt_log.cpp", "FormatPrefix", "funcLen < kFuncWidth", "no logging function has a name of 35 "
     "characters"),
    ("log/vt_log.cpp", "FormatPrefix", "digits < kLineWidth", "no source file has 10000 lines"),
    ("log/vt_log.cpp", "FormatPrefix", "total + 8 >= size", "the prefix always fits the 4096-byte text"),
    ("log/switches.cpp", 25, "value != nullptr", "the caller passes its own buffer"),
    ("log/fast_format.cpp", "TextSink::Pad", "", FORMATS),
    ("similarity/ahash_sse2.cpp", "AHash12x12BlockValues_SSE2", "kExactBlockPixels", HUGE),
    ("similarity/ahash_blocks.h", "BlockValuesIntegerSums", "CheckPlane", "its caller has checked the plane"),
    ("theme/clip_scene.cpp", "LastProcessedTag", "window.tags[i] != nullptr", "the window holds pointers into "
     "the queue"),
    ("log/fast_format.cpp", "TextSink::Finish", "size > 0", "every caller passes its buffer's size"),
    ("log/vt_log.cpp", "InfoOf", "default", "every level is named in the switch"),
    ("log/vt_log.cpp", "AppendPadded", "", "serves the bounded prefix, which is never needed: the prefix "
     "always fits the 4096-byte text"),
    ("log/vt_log.cpp", "FormatPrefix", "line < 0", "__LINE__ is positive"),
    ("log/vt_log.cpp", "VtLog", "line >= 0", "__LINE__ is positive"),
    ("log/vt_log.cpp", "VtLog", "len < 0", "the prefix is written without a call that can fail"),
    ("log/vt_log.cpp", "VtLog", "len < kLogTextMax", "the prefix always fits the 4096-byte text"),
    ("similarity/ahash.cpp", "CheckPlane", "src == nullptr", CHECKED + " (a null image)"),
    ("similarity/ahash.cpp", "AHash12x12BlockValues_C", "", TESTONLY),
    ("similarity/ahash.cpp", "BlockValuesPlain", "", HUGE),
    ("similarity/ahash_blocks.h", "BlockValuesIntegerSums", "kExactBlockPixels", HUGE),
    ("similarity/ahash_blocks.h", "HashFromBlockValues<&QVVimoraTag::AHash12x12BlockValues_C", "", TESTONLY),
    ("similarity/feature.cpp", "GetFeature", "err != 0", COPY),
    ("config/xml_config.cpp", "GetParamByString", "it == map.end()", "the analyzer asks again only for the recall "
     "keys the configuration lacks: the found ones are kept from Init"),
    ("similarity/ahash.cpp", "SumInOrder", "", "every form's block values are means of bytes, 0 to 255: the "
     "integer sum is exact"),
    ("similarity/ahash_avx2.cpp", "AHash12x12BlockValues_AVX2", "kExactBlockPixels", HUGE),
    ("similarity/hash_bits.h", "", "", "the portable bit form of the distance; x86 uses its SSE2 or AVX2 form"),
    ("similarity/hash_distance.cpp", "", "", "the plain and bit forms of the distance; x86 uses its SSE2 or AVX2 form"),
    ("similarity/similarity.cpp", "GetSimilarity", "b.isJump", "the rule before returns when the two jump flags "
     "differ"),
    ("theme/clip_scene.cpp", "FrameNames", "count < kMaxFrameNames", "at most five scene names and one people "
     "name per frame: six places"),
    ("theme/clip_scene.cpp", "ChildDetection", "persons == nullptr", "the caller passes the frame tag's persons"),
    ("theme/clip_scene.cpp", "HumanResDetection", "persons == nullptr", "the caller passes the frame tag's persons"),
    ("theme/clip_scene.cpp", "GenerateVMTTheme", "tag == nullptr", "the window holds pointers into the queue"),
    ("theme/clip_scene.cpp", "ThemeProcess", "VT_LOGD", LOGGED),
    ("theme/hue_kernels.cpp", "HsvFromRgb_C", "", TESTONLY),
    ("theme/hue_kernels.cpp", "HsvDivisors::HsvDivisors", "", "the divisor tables are built from constants: "
     "every analyzer takes the same path"),
    ("theme/hue_kernels.cpp", "AddThousandths_C", "", TESTONLY),
    ("theme/hue_kernels.cpp", "WalkThousandths", "next == value", "a hue bin at which 0.001 no longer counts "
     "holds over 16000: some 16 million samples of one hue in one stream, hours of frames"),
    ("theme/hue_kernels.cpp", "WalkThousandths", "value < 0.0f", "hue bins start at 0 and only grow"),
    ("theme/hue_kernels.cpp", "AddThousandths(float, unsigned int)", "", TESTONLY + " (the analyzer takes "
     "the steps of its ThousandthSteps)"),
    ("theme/hue_kernels.cpp", "ThousandthSteps::ThousandthSteps", "", "the binade steps are built from "
     "constants: every analyzer takes the same path"),
    ("theme/hue_kernels.cpp", "AddThousandths(float, unsigned int, QVVimoraTag", "kStalled", STALLED),
    ("theme/hue_kernels.cpp", "AddThousandths(float, unsigned int, QVVimoraTag", "!WalkThousandths", "the general "
     "walk stops only where 0.001 no longer counts, in the stalled binades, which the steps table marks first"),
    ("theme/hue_kernels.h", "HueByteFromSpread", "d == 0", "the table passes the largest channel as the spread, "
     "never 0 here"),
    ("theme/hue_kernels.h", "SatByteFromSpread", "", "saturation serves NV12toHSV, called by the tests only"),
    ("theme/hue_kernels.h", "HsvFromRgbSpread", "", "the HSV pixel serves NV12toHSV, called by the tests only"),
    ("theme/main_hue_detection.cpp", "CopyRow", "err != 0", COPY),
    ("theme/main_hue_detection.cpp", "GatherBlocks<int>", "", "the int32 walk serves NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "ForEachBlockChunk<int", "", "the int32 walk serves NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "ConvertBlocks", "", "the HSV planes serve NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "StoreBlocks", "", "the HSV planes serve NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "ValidHsvParams", "", "NV12toHSV is called by the tests only"),
    ("theme/main_hue_detection.cpp", "IndexHueBlocks", "", "the HSV planes serve NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "Clamp255", "", "the HSV planes serve NV12toHSV (tests only)"),
    ("theme/main_hue_detection.cpp", "CountSampledHues_C", "", TESTONLY),
    ("theme/main_hue_detection.cpp", "CropRectInside", "", "GetTheme passes a crop inside the image"),
    ("theme/main_hue_detection.cpp", "CropNV12Rect", "", "GetTheme passes a crop inside the image of at least "
     "8 rows (the hash refuses fewer than 12); its row copies stay in the crop buffer"),
    ("theme/main_hue_detection.cpp", "CheckNV12Crop", "", "GetTheme passes a crop inside the image"),
    ("theme/main_hue_detection.cpp", "MainHueDetectionInit", "", ALLOC),
    ("theme/main_hue_detection.cpp", "NV12toHSV", "", "NV12toHSV is called by the tests only"),
    ("theme/main_hue_detection.cpp", "FillHueContinueProcess", "CheckHueInput", "GetTheme passes its crop buffer "
     "with the crop's even sizes"),
    ("theme/main_hue_detection.cpp", "CheckHueInput", "pHsvBuffer == nullptr", "allocated at Init, or Init failed"),
    ("theme/main_hue_detection.cpp", "AddFrameHues", "err", COPY),
    ("theme/main_hue_detection.cpp", (391, 393), "", "the analyzer passes the two histograms of its own frame tag, "
     "which lie apart; the copying path serves other callers"),
    ("theme/main_hue_detection.cpp", (424, 428), "", "the analyzer passes the two histograms of its own frame tag, "
     "which lie apart; the copying path serves other callers"),
    ("theme/main_hue_detection.cpp", "AccumulateHue", "", COPY),
    ("theme/main_hue_detection.cpp", "ClassifyHue", "which == 1", "the callers ask for 0 (clip) or 1 (theme)"),
    ("theme/main_hue_detection.cpp", "GetClipHueProportions", "", "the caller passes five places"),
    ("theme/scene_names.cpp", "", "", "the name tables are built once from the built-in maps: every process "
     "takes the same path"),
    ("theme/theme_frame.cpp", "LogThemeInput", "VT_LOGD_AS", LOGGED),
    ("theme/theme_frame.cpp", "LogThemeInput", "VIMORATAG_MAX_OBJECTS", CHECKED + " (more than ten persons)"),
    ("theme/theme_frame.cpp", "LogThemeInput", "VIMORATAG_MAX_SCENES", CHECKED + " (more than five scenes)"),
    ("theme/theme_frame.cpp", "GetTheme", "err", COPY),
    ("theme/theme_frame.cpp", "GetTheme", "cropLength == 0", "the crop length is the constant 5"),
    ("theme/theme_frame.cpp", "GetTheme", "VT_RETURN_IF_FAILED", "the crop is computed inside the image, so "
     "CropNV12Rect cannot fail"),
    ("theme/theme_frame.cpp", "ThemeAlgoInit", "", ALLOC),
]


def branch_outcomes(file_entry, source):
    """(line, text, reached) for both outcomes of every branch of the file. A branch
    inside a macro is placed at the macro's use, its text the macro's name."""
    lines = source.splitlines()

    def text_at(line, col, end_line, end_col):
        if line < 1 or line > len(lines):
            return ""
        text = lines[line - 1]
        return text[col - 1:end_col - 1 if end_line == line else None].strip()

    for b in file_entry.get("branches", []):
        text = text_at(b[0], b[1], b[2], b[3])
        yield b[0], text, b[4] > 0
        yield b[0], text, b[5] > 0
    for expansion in file_entry.get("expansions", []):
        site = expansion["source_region"]
        text = text_at(site[0], site[1], site[2], site[3])
        for b in expansion.get("branches", []):
            yield site[0], text, b[4] > 0
            yield site[0], text, b[5] > 0


def function_spans(data, root):
    """{file: [(first line, last line, demangled name)]} of every function."""
    functions = data["data"][0].get("functions", [])
    mangled = [f["name"] for f in functions]
    try:
        names = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True,
                               check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        names = mangled
    spans = {}
    for f, name in zip(functions, names):
        own = [r for r in f["regions"] if r[5] == 0]
        if not own or not f["filenames"]:
            continue
        path = os.path.realpath(f["filenames"][0])
        if not path.startswith(root):
            continue
        rel = path[len(root):]
        spans.setdefault(rel, []).append((min(r[0] for r in own), max(r[2] for r in own), name))
    return spans


def functions_at(spans, rel, line):
    return [name for first, last, name in spans.get(rel, []) if first <= line <= last]


def excluded_by(spans, rel, line, text):
    """Index of the EXCLUDED entry that covers this outcome, or None. An entry's
    scope is a line, a (first, last) range, or a function name: the innermost
    function around the line whose name contains it."""
    for i, (f, scope, cond, _) in enumerate(EXCLUDED):
        if f != rel or cond not in text:
            continue
        if isinstance(scope, str):
            around = functions_at(spans, rel, line)
            if any(scope in name for name in around):
                return i
            continue
        first, last = scope if isinstance(scope, tuple) else (scope, scope)
        if first <= line <= last:
            return i
    return None


def tool_part(parts):
    """The tool's files by their folder: session reader, capture parser."""
    if len(parts) > 3 and parts[1] == "vimoratag":
        return "tools:" + parts[2]
    return "tools:other"


def line_counts(file_entry):
    summary = file_entry["summary"]["lines"]
    return summary["count"], summary["covered"]


def main():
    data = json.load(open(sys.argv[1]))
    root = os.path.realpath(sys.argv[2]) + "/"
    spans = function_spans(data, root)
    folders = {}
    missed = []
    reached_excluded = set()
    used_excluded = set()
    for entry in data["data"][0]["files"]:
        name = os.path.realpath(entry["filename"])
        if not name.startswith(root):
            continue
        rel = name[len(root):]
        parts = rel.split("/")
        folder = tool_part(parts) if parts[0] == "tools" else parts[0]
        stats = folders.setdefault(folder, {"lines": 0, "lines_hit": 0, "br": 0, "br_hit": 0, "br_excl": 0})
        count, covered = line_counts(entry)
        stats["lines"] += count
        stats["lines_hit"] += covered
        with open(name, errors="replace") as f:
            source = f.read()
        for line, text, reached in branch_outcomes(entry, source):
            stats["br"] += 1
            rule = excluded_by(spans, rel, line, text)
            if reached:
                stats["br_hit"] += 1
                if rule is not None:
                    reached_excluded.add(rule)
                continue
            if rule is not None:
                stats["br_excl"] += 1
                used_excluded.add(rule)
            else:
                missed.append((rel, line, text))
    print("%-18s %15s %15s %12s %22s" % ("folder", "lines", "branches", "excluded", "reachable branches"))
    lib = {"br": 0, "br_hit": 0, "br_excl": 0, "lines": 0, "lines_hit": 0}
    for folder in sorted(folders):
        s = folders[folder]
        reachable = s["br"] - s["br_excl"]
        print("%-18s %6d/%-5d%3.0f%% %6d/%-5d%3.0f%% %12d %12d/%-5d%5.1f%%" % (
            folder, s["lines_hit"], s["lines"], pct(s["lines_hit"], s["lines"]), s["br_hit"], s["br"],
            pct(s["br_hit"], s["br"]), s["br_excl"], s["br_hit"], reachable, pct(s["br_hit"], reachable)))
        if folder in LIBRARY:
            for k in lib:
                lib[k] += s[k]
    reachable = lib["br"] - lib["br_excl"]
    share = pct(lib["br_hit"], reachable)
    print("%-18s %6d/%-5d%3.0f%% %6d/%-5d%3.0f%% %12d %12d/%-5d%5.1f%%" % (
        "library", lib["lines_hit"], lib["lines"], pct(lib["lines_hit"], lib["lines"]), lib["br_hit"], lib["br"],
        pct(lib["br_hit"], lib["br"]), lib["br_excl"], lib["br_hit"], reachable, share))
    print("\nexcluded (no caller of the six functions reaches them):")
    for i, (f, lines, cond, reason) in enumerate(EXCLUDED):
        note = ""
        if i not in used_excluded:
            note = "  [every outcome reached now: drop it]" if i in reached_excluded else "  [matches nothing]"
        where = "%d-%d" % lines if isinstance(lines, tuple) else str(lines)
        if isinstance(lines, str):
            where = "in " + lines
        print("  %s:%s %s\n      %s%s" % (f, where, cond, reason, note))
    lib_missed = [m for m in missed if m[0].split("/")[0] in LIBRARY]
    print("\nlibrary branch outcomes not reached (%d):" % len(lib_missed))
    for f, line, text in sorted(set(lib_missed)):
        inner = functions_at(spans, f, line)
        print("  %s:%d  %s   (in %s)" % (f, line, text, inner[-1][:60] if inner else "?"))
    if share < BRANCH_FLOOR:
        print("\nFAILED: library branch coverage %.1f%% is below the floor of %.1f%%" % (share, BRANCH_FLOOR))
        return 1
    print("\nlibrary branch coverage %.1f%% (floor %.1f%%)" % (share, BRANCH_FLOOR))
    return 0


def pct(a, b):
    return 100.0 * a / b if b else 100.0


if __name__ == "__main__":
    sys.exit(main())
