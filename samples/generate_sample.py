#!/usr/bin/env python3
"""Writes the bundled replay session samples/sample.jsonl.

The session is a short synthetic stream of 640x480 preview frames at 30 fps
(frame times in milliseconds) with procedural images, so the repository holds
no binary images. Each stretch of frames shows the library one kind of scene:

  beach    sea and sky in cool colours, scene results "SandBeach"
  people   one person whose face, smile and boxes change; a type-3 run of
           transition frames directly followed by a type-4 run
  cat      a cat (animal box and scene results "Cat") and a jump
  building scene results with the id shared by "OldBuildings" and
           "ChineseBuilding", and a fast pan (large gyro, moving pattern)
  night    a dark stretch (high lux index, dark image, "Night"), one
           front-camera frame and one heat-escape frame, which makes the tag
           request right after it repeat the previous result
  group    three people side by side
  street   nothing detected, warm colours: the clip gets a music style

A tag request follows each stretch; the cat clip is requested twice, so the
second answer reports a repeat. A reset starts a new stream before the group.

  samples/generate_sample.py                 rewrites samples/sample.jsonl
  samples/generate_sample.py --frames 10000 --out /tmp/long.jsonl
                                             a long stream cycling the stretches
"""

import argparse
import json
import math
import os

WIDTH, HEIGHT = 640, 480
FRAME_MS = 33
CLIP_FRAMES = 60

# Chroma (u, v) of a few colours; grey (128, 128) carries no hue.
COOL = (170, 100)
CYAN = (150, 90)
WARM = (90, 180)
GREY = (128, 128)


def gyro(i):
    """A hand-held camera at rest: small readings that change sign."""
    s = 1 if i % 2 == 0 else -1
    return {"x": round(0.02 * s, 3), "y": round(-0.015 * s, 3), "z": 0.01}


def box(xmin, ymin, xmax, ymax, conf):
    return {"xmin": xmin, "ymin": ymin, "xmax": xmax, "ymax": ymax, "conf": conf}


def base_frame(i, pattern, clarity, layout):
    t = i * FRAME_MS
    return {
        "cameraid": 0,
        "angle": 0,
        "exposureTime": 10000,
        "luxIndex": 120.0,
        "frameTime": t,
        "frameNumber": i,
        "gyroInfo": gyro(i),
        "image": {"w": WIDTH, "h": HEIGHT, "stridew": WIDTH, "data": pattern},
        "iqa": {"clarity": clarity, "layout": layout},
    }


def wave(k, lo, hi, period):
    """A smooth score curve, rounded so the file reads the same everywhere."""
    return round(lo + (hi - lo) * (0.5 + 0.5 * math.sin(2 * math.pi * k / period)), 2)


def scenes(frame, scene, confidence):
    frame["theme"] = {"detFrame": 1, "valid": 1, "cnt": 1,
                      "theme": [{"scene": scene, "confidence": confidence}]}


def person(pid, k, x0, main=True):
    """A person walking right, smiling every other second."""
    x = x0 + 2 * k
    smiling = (k // 30) % 2 == 0
    face = box(x + 40, 80, x + 100, 150, 0.95)
    flags = {
        "person_isBodyExist": 1,
        "person_isFaceExist": 1,
        "person_isSmile": int(smiling),
        "person_isOpenEye": int(k % 15 != 7),
        "person_isDecorous": int(main),
        "person_isMainPeople": int(main),
        "person_isValidPeople": 1,
    }
    # Omitted fields are zero: only the set flags are written.
    p = {"person_id": pid}
    p.update({name: 1 for name, value in flags.items() if value})
    p.update({
        "person_smileScore": 0.8 if smiling else 0.2,
        "openEyeScore": 0.9,
        "faceArea": round(0.02 + 0.001 * (k % 40), 4),
        "person_faceBox": face,
        "person_bodyBbox": box(x, 60, x + 140, 420, 0.9),
    })
    if main:
        p["decorousScore"] = 0.7
    if k % 4 == 0:
        # Head and neck visible: the pose type that places the mass point there.
        p["person_bodyKpts"] = [{"x": x + 70, "y": 115, "score": 0.9}, {"x": x + 70, "y": 170, "score": 0.8}]
    return p


def beach(i, k):
    u, v = CYAN if k % 2 else COOL
    f = base_frame(i, {"pattern": "gradient", "axis": "y", "y0": 200, "y1": 90, "u": u, "v": v},
                   wave(k, 55, 85, 40), 60)
    scenes(f, 1, 0.9)
    return f


def people(i, k):
    f = base_frame(i, {"pattern": "checker", "cell": 48, "y0": 70, "y1": 150, "dx": k, "u": 128, "v": 128},
                   wave(k, 60, 90, 25), 55)
    f["object"] = {"personCnt": 1, "person": [person(7, k, 150)]}
    if 20 <= k <= 25:
        f["trans"] = {"time": f["frameTime"], "type": 3, "detailType": 1}
    elif 26 <= k <= 30:
        f["trans"] = {"time": f["frameTime"], "type": 4, "detailType": 2}
    return f


def cat(i, k):
    u, v = WARM
    f = base_frame(i, {"pattern": "noise", "seed": 11, "y": 120, "amplitude": 90, "cell": 40, "u": u, "v": v},
                   wave(k, 50, 80, 30), 65)
    x = 200 + k
    f["object"] = {"animalCnt": 1, "animal": [{
        "animal_id": 3, "animal_isFaceExist": 1, "animal_cls": 1,
        "animal_faceBox": box(x, 180, x + 90, 260, 0.9),
        "animal_bodyBbox": box(x - 30, 170, x + 200, 380, 0.85)}]}
    scenes(f, 11, 0.85)
    if k == 33:
        # The detector reports the jump a few frames after the frame that shows it.
        f["action"] = {"isJump": 1, "jumpTime": (i - 3) * FRAME_MS, "jumpScore": 0.9}
    return f


def building(i, k):
    u, v = WARM
    panning = 20 <= k < 32
    dx = 24 * (k - 20) if panning else (288 if k >= 32 else 0)
    f = base_frame(i, {"pattern": "checker", "cell": 96, "y0": 60, "y1": 210, "dx": dx, "dy": 16, "u": u, "v": v},
                   wave(k, 45, 75, 20), 70)
    if panning:
        f["gyroInfo"] = {"x": 2.4, "y": 0.3, "z": 0.1}
    scenes(f, 18, 0.95)
    return f


def night(i, k):
    dark = 10 <= k < 40
    f = base_frame(i, {"pattern": "noise", "seed": 5, "y": 30 if dark else 60, "amplitude": 25, "cell": 64,
                       "u": 120, "v": 140}, wave(k, 30, 50, 30), 40)
    f["luxIndex"] = 480.0 if dark else 300.0
    scenes(f, 8, 0.85)
    if k == 15:
        f["cameraid"] = 15
        f["isFront"] = 1
    return f


def group(i, k):
    u, v = WARM
    f = base_frame(i, {"pattern": "gradient", "axis": "x", "y0": 40, "y1": 220, "u": u, "v": v},
                   wave(k, 60, 85, 30), 50)
    f["object"] = {"personCnt": 3, "person": [person(20, k, 20), person(21, k, 220, False),
                                               person(22, k, 420, False)]}
    return f


def street(i, k):
    u, v = WARM
    return base_frame(i, {"pattern": "checker", "cell": 24, "y0": 90, "y1": 170, "dy": k, "u": u, "v": v},
                      wave(k, 40, 70, 30), 75)


STRETCHES = [beach, people, cat, building, night, group, street]


def frame_event(frame, heat_escape=0):
    event = {"frame": frame}
    if heat_escape:
        event["heatEscape"] = heat_escape
    return event


def tag_event(clip_id, first, last, capture):
    return {"tag": {"id": clip_id, "startTimestamp": first * FRAME_MS, "endTimestamp": last * FRAME_MS,
                    "captureTimestamp": capture * FRAME_MS}}


def stretch_events(kind, first, clip_id):
    """The frames of one stretch and its tag request."""
    events = []
    for k in range(CLIP_FRAMES):
        i = first + k
        heat = 1 if kind is night and k == 50 else 0
        events.append(frame_event(kind(i, k), heat))
        if heat:
            # Asked while the last frame carried the heat-escape flag: the
            # library answers with the previous clip's result.
            events.append(tag_event(clip_id + 100, first, i, i))
    last = first + CLIP_FRAMES - 1
    events.append(tag_event(clip_id, first, last, first + CLIP_FRAMES // 2))
    return events


def sample_events():
    events = []
    first = 0
    for clip_id, kind in enumerate(STRETCHES, start=1):
        if kind is group:
            events.append({"reset": {}})
        events += stretch_events(kind, first, clip_id)
        if kind is cat:
            # The same clip once more: its tags repeat an earlier clip's.
            events.append(tag_event(clip_id + 50, first, first + CLIP_FRAMES - 1, first + CLIP_FRAMES // 2))
        first += CLIP_FRAMES
    return events


def long_events(frames):
    events = []
    first = 0
    clip_id = 1
    while first < frames:
        kind = STRETCHES[(clip_id - 1) % len(STRETCHES)]
        events += stretch_events(kind, first, clip_id)
        first += CLIP_FRAMES
        clip_id += 1
    return events


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "sample.jsonl"))
    parser.add_argument("--frames", type=int, default=0,
                        help="write a long stream of about this many frames instead of the sample")
    args = parser.parse_args()
    events = long_events(args.frames) if args.frames > 0 else sample_events()
    with open(args.out, "w", encoding="ascii", newline="\n") as out:
        for event in events:
            out.write(json.dumps(event, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
