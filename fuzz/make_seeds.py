#!/usr/bin/env python3
"""Writes the hand-made seeds of process_fuzzer (fuzz/corpus/process_fuzzer/seed_*).

A seed is a program for the harness (fuzz/process_fuzzer.cpp), read front to
back: a header (switches, configuration), then operations, each an operation
byte followed by its arguments. The helpers below write the bytes the harness
reads, in its order; a long fuzzing run adds the rest of the corpus.
"""
import os
import struct

# Operation bytes: the index of the operation in the harness's kOpTable.
FRAME, FRAMES, TRANSITION_RUNS, PATCH, JUMP, TAG, TIME_TRAVEL, RESET, REINIT, MISUSE = (
    0, 4, 7, 8, 10, 11, 15, 16, 17, 18)

# Selectors of FuzzInput.Float: value = scale * sel / 223 below 224, then the table.
F_NAN, F_INF, F_NEG_INF, F_NEG_ZERO = 224, 225, 226, 227
F_049, F_08, F_09, F_1 = 233, 240, 241, 242


def fsel(value, scale):
    """The selector below 224 whose value is nearest `value` on [0, scale]."""
    return max(0, min(223, round(value / scale * 223)))


def header(mode=0, config=0, overrides=(), extra=0):
    """mode: 1 log, 2 dump, 4 boxes, 8 trace, bits 4-5 the dump folder; extra: how switches are
    spelt (from 224) and the dump folder unset or empty (bits 3-4); config < 128: shipped.
    The log and the dumps are on only when the same bit of extra is set too, which this adds."""
    out = [mode, extra | (mode & 3), config]
    for pos, kind, *arg in overrides:
        out += [pos, kind] + list(arg)
    return out


def box(x0, y0, dx, dy, conf=F_09, mode=0):
    return [mode, x0, y0, dx, dy, conf]


def person(pid=1, flags=0x53, smile=F_09, eye=F_08, decorous=fsel(0.7, 1), area=fsel(0.02, 0.25),
           face=box(100, 40, 30, 40), body=box(90, 30, 60, 200), kpts=0x0F6D):
    """kpts: bit k makes key point k visible."""
    return [pid, flags, smile, eye, decorous, area] + face + body + [kpts & 0xFF, kpts >> 8]


def count(n, usual):
    """The Count selector that gives n (1 <= n <= usual) entries: 1 + sel % usual from 96 on."""
    if n == 0:
        return 0
    return next(sel for sel in range(96, 240) if 1 + sel % usual == n)


def frame(geometry=2, seed=1, camera=0, lux=fsel(120, 800), exposure=100, gyro=(0, 0, 0),
          clarity=fsel(0.7, 1), layout=fsel(0.6, 1), face_score=50, trans=0, detail=0,
          persons=(), animals=(), body_cnt=0, objects=0, scenes=(), step=32, heat=0):
    out = [FRAME, geometry, seed, camera, lux, exposure] + list(gyro) + [clarity, layout, face_score,
                                                                      trans, detail]
    out.append(count(len(persons), 3))
    for p in persons:
        out += p
    out.append(count(len(animals), 2))
    for a in animals:
        out += a
    out += [count(body_cnt, 2), count(objects, 2), count(len(scenes), 3)]
    for scene, conf in scenes:
        out += [scene, conf]
    return out + [step, heat]


def frames(n, step=32, vary=1):
    """vary: 1 new pixels, 2 moving gyro, 4 types 3/4, 8 lux, 16 heat escape every 4th."""
    return [FRAMES, n - 1, step, vary]


def transition_runs(n, mode):
    """mode: 1 gaps, 2 start with 4, bits 2-3 run length - 1, 16 gaps of type -1."""
    return [TRANSITION_RUNS, n - 46, mode]


def tag_recent(back, capture=2, tag_id=1):
    return [TAG, tag_id, 0, back, capture]


def tag_again(index=0, tag_id=None):
    if tag_id is None:
        return [TAG, 1, 2, index]
    return [TAG, 1, 3, index, tag_id]


def jump(back, score=F_09):
    return [JUMP, 2 * back, score, 0]


def write(out, name, data):
    with open(os.path.join(out, "seed_" + name), "wb") as f:
        f.write(bytes(data))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "process_fuzzer")
    os.makedirs(out, exist_ok=True)
    two_people = [person(1), person(2, flags=0x13, face=box(160, 40, 20, 30), body=box(150, 30, 50, 180))]
    scenes = [(1, F_09), (7, fsel(0.75, 1))]
    seeds = {
        "plain_stream": header() + frame() + frames(100) + tag_recent(90),
        # persons and scenes, then the same window twice: the second repeats the first
        "repeat_clip": header() + frame(persons=two_people, scenes=scenes, animals=[[1] + box(10, 10, 40, 40)])
        + frames(60) + tag_recent(50) + tag_again(0) + tag_again(0, tag_id=7),
        # one person with the same id in two clips of other pixels
        "same_person": header() + frame(persons=[person(3)]) + frames(30) + tag_recent(25)
        + frame(seed=77, persons=[person(3)]) + frames(30) + tag_recent(25),
        # 120 frames of alternating 3 and 4 with gaps: more slices than the result holds
        "slice_limit": header() + frame() + transition_runs(120, 1) + tag_recent(119)
        + transition_runs(60, 2) + tag_recent(59),
        # jumps reported late, then the time rewound to repeat the clip's times
        "jump_repeat": header() + frame(persons=[person(1)]) + frames(40, vary=0) + jump(5) + frames(5, vary=0)
        + tag_recent(45) + [TIME_TRAVEL, 0, 0] + frames(40, vary=0) + jump(5) + frames(5, vary=0)
        + tag_recent(45),
        # dump with boxes drawn, into the scratch folder
        "dump_boxes": header(mode=0x07) + frame(persons=two_people, animals=[[2] + box(10, 10, 40, 40)]) + frames(3, vary=0) + tag_recent(3),
        # log and trace on (spelt as a long value), front camera and heat escape
        "front_heat": header(mode=0x09, extra=225) + frame(camera=0x1F) + frame(heat=0xE1) + frames(8, vary=16)
        + frame(camera=1, gyro=(F_1, fsel(2.5, 3), 0)) + tag_recent(9),
        # a configuration with values replaced: SIM_TIME_MIN "0", simThresh "-1", mFrameBlock "0"
        "odd_config": header(config=130, overrides=[(16, 104), (14, 106), (23, 104)])
        + frame(persons=[person(1)]) + frames(20) + jump(2) + tag_recent(20) + tag_again(0),
        # a configuration path longer than a log line, with the log on: the line is cut
        "long_config_path": header(mode=0x01, config=255) + frame(),
        # every kind of faulty call
        "misuse": header() + frame() + sum(([MISUSE, k] for k in range(14)), [])
        + sum(([MISUSE, k + 16 * 7] for k in range(14)), []),
        # raw patches over the counts, the geometry and the transition type
        "patches": header() + frame() + [PATCH, 169, 0, 3, 11, 0, 0, 0, 0]
        + [PATCH, 65, 0, 7, 0xE8, 3, 0, 0, 0xE0, 1, 0, 0, 0] + [PATCH, 118, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0]
        + tag_recent(2),
        # odd geometries: too small to hash, crops beyond the buffers, strides below the width
        "geometries": header() + sum((frame(geometry=192 + g, seed=g) for g in range(18)), []) + tag_recent(17),
        # hash blocks beyond the band sums, of odd height, and beyond exact integer sums
        "hash_blocks": header() + sum((frame(geometry=192 + g, seed=g) for g in (18, 19, 20)), [])
        + tag_recent(2),
        # a smile the detector could not grade (0.49), children, and persons without a usable face area
        "faces": header() + frame(persons=[person(1, flags=0x5F, smile=F_049), person(2, flags=0x4B)])
        + frame(persons=[person(1, area=0), person(2, area=0, flags=0x13)]) + frames(3) + tag_recent(4),
        # a reset and a re-init between clips
        "reset_reinit": header() + frame() + frames(10) + [RESET] + tag_recent(0) + frames(10) + [REINIT]
        + header(mode=0x02) + frame() + frames(10) + tag_recent(9),
    }
    for name, data in seeds.items():
        write(out, name, data)


if __name__ == "__main__":
    main()
