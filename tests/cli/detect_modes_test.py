#!/usr/bin/env python3
"""--detect-mode full and fast on a real clip (tests/data/video/megamind-24.mp4,
faces and bodies of OpenCV's detectors): the fast mode's records and results
are the same for any number of threads, in replay and photos alike, its key
frames are the full mode's, and its boxes and person counts agree with the
full mode's at least as far as measured when it was built. The agreement of
the tags (best frame, scene, repeat flag) is printed, not held: six requests
on one second of video say little (bench/video/detect_bench.sh measures it).

Usage: detect_modes_test.py TOOL FFMPEG CLIP WORK
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from detect_agreement import Agreement, result_lines, session_frames  # noqa: E402

TOOL, FFMPEG, CLIP, WORK = sys.argv[1:5]
# The clip's key frames: the first and every twelfth after it (the picture
# changes too little anywhere for an earlier one).
KEY_FRAMES = (0, 12)
# What the fast mode reached on this clip when it was built, less a little:
# the full mode's detections change from frame to frame on their own (its
# frame against the one before matches 0.76 of the boxes and the person
# count on 0.41 of the frames of the whole Megamind.avi), which no mode that
# skips frames can follow. bench/README.md has the figures of the long clips.
FLOORS = {
    "full boxes matched by fast": 0.75,
    "fast boxes matched by full": 0.65,
    "frames with the same person count": 0.30,
}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args, expect=0):
    done = subprocess.run([TOOL, *args], capture_output=True, text=True)
    check(done.returncode == expect, f"{' '.join(args)}: exit {done.returncode}, expected {expect}: {done.stderr}")
    return done


def replay(folder, *args):
    os.makedirs(os.path.join(WORK, folder))
    session = os.path.join(WORK, folder, "run.jsonl")
    done = run("replay", "--video", CLIP, "--detect", "--clip-every", "8", "--log", os.devnull,
               "--save-session", session, *args)
    with open(session, "rb") as f:
        return done.stdout, f.read()


def without_ids(line):
    frame = json.loads(line)["frame"]
    for person in frame.get("object", {}).get("person", []):
        person.pop("person_id", None)
    return frame


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)

full_out, full_session = replay("full", "--detect-mode", "full", "--detect-threads", "2")
fast_out, fast_session = replay("fast1", "--detect-mode", "fast", "--detect-threads", "1")
fast3_out, fast3_session = replay("fast3", "--detect-mode", "fast", "--detect-threads", "3")
default_out, default_session = replay("default", "--detect-threads", "2")
check(fast3_out == fast_out and fast3_session == fast_session, "fast mode: 3 threads differ from 1")
# The default stays every frame's own detection until the fast mode agrees
# with it as closely as the tuning needs (bench/README.md, "Detection").
check(default_out == full_out and default_session == full_session, "the default mode is not the full one")
check(full_out != fast_out, "the two modes gave the same results: the test shows nothing")

full_lines = [line for line in full_session.decode().splitlines() if line.startswith('{"frame"')]
fast_lines = [line for line in fast_session.decode().splitlines() if line.startswith('{"frame"')]
check(len(full_lines) == 24 and len(fast_lines) == 24, f"{len(full_lines)} and {len(fast_lines)} frames, not 24")
for k in KEY_FRAMES:
    # Track ids follow the frames before, which differ between the modes.
    check(without_ids(full_lines[k]) == without_ids(fast_lines[k]), f"key frame {k} differs from the full mode's")
differing = sum(a != b for a, b in zip(full_lines, fast_lines))
check(differing > 0, "every frame the same in both modes")

agreement = Agreement()
agreement.add_frames(session_frames(os.path.join(WORK, "full", "run.jsonl")),
                     session_frames(os.path.join(WORK, "fast1", "run.jsonl")))
agreement.add_tags(result_lines(full_out), result_lines(fast_out))
figures = agreement.figures()

# Moving photos: still + .MOV pairs of the clip's two halves and of the whole.
photos = os.path.join(WORK, "photos")
os.makedirs(photos)
for name, first, count in (("IMG_A", 0, 12), ("IMG_B", 12, 12), ("IMG_C", 0, 24)):
    video = os.path.join(photos, name + ".MOV")
    subprocess.run([FFMPEG, "-v", "error", "-nostdin", "-y", "-i", CLIP, "-vf",
                    f"select='between(n,{first},{first + count - 1})',setpts=N/FRAME_RATE/TB", "-frames:v",
                    str(count), "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", video],
                   check=True)
    subprocess.run([FFMPEG, "-v", "error", "-nostdin", "-y", "-i", video, "-frames:v", "1",
                    os.path.join(photos, name + ".JPG")], check=True)
photos_full = run("photos", photos, "--detect", "--detect-mode", "full", "--threads", "3").stdout
photos_fast = run("photos", photos, "--detect", "--detect-mode", "fast", "--threads", "1").stdout
photos_fast3 = run("photos", photos, "--detect", "--detect-mode", "fast", "--threads", "3").stdout
check(photos_fast3 == photos_fast, "photos, fast mode: 3 threads differ from 1")
check(len(result_lines(photos_full)) == 3, f"photos: {photos_full}")
agreement.add_tags(result_lines(photos_full), result_lines(photos_fast))

print(agreement.report())
for name, floor in FLOORS.items():
    check(figures[name] >= floor, f"{name}: {figures[name]:.3f}, expected at least {floor}")

# The option's own errors.
for args, message in (
        (("replay", "--video", CLIP, "--detect-mode", "fast"), "vimoratag replay: --detect-mode needs --video --detect\n"),
        (("replay", "--video", CLIP, "--detect", "--detect-mode", "quick"),
         "vimoratag replay: --detect-mode: quick not in {fast,full}\n"),
        (("photos", photos, "--detect-mode", "full"), "vimoratag photos: --detect-mode needs --detect\n")):
    done = run(*args, expect=2)
    check(message in done.stderr, f"{' '.join(args)}: {done.stderr!r} lacks {message!r}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
