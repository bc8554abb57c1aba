#!/usr/bin/env python3
"""Writes the seed corpus of process_fuzzer (fuzz/corpus/process_fuzzer/).

Each seed is a program for the harness: FuzzedDataProvider hands out byte
blocks (the frame records) from the front of the input and small integers
(operations, counts, flags) from the back, so a seed is the records followed
by the reversed operation bytes.
"""
import os
import struct

RECORD = 4074
OP_NEW, OP_REPEAT, OP_POKE, OP_TAG_ANY, OP_TAG_RECENT, OP_RESET = range(6)


def record(camera=0, front=0, angle=0, lux=300.0, time=1000, w=640, h=480, stride=640,
           persons=0, animals=0, scenes=0, trans=0, jump=False):
    r = bytearray(RECORD)
    struct.pack_into("<iBiifqi", r, 0, camera, front, angle, 10000, lux, time, 1)
    struct.pack_into("<fff", r, 29, 0.1, 0.05, 0.02)
    struct.pack_into("<QIIIIIi", r, 57, stride * h * 3 // 2, w, h, stride, h, 1, 0)
    struct.pack_into("<Bffi", r, 89, 0, 80.0, 50.0, 0)
    struct.pack_into("<qqii", r, 102, time, time, trans, 0)
    if jump:
        struct.pack_into("<Bqf", r, 136, 1, time, 0.9)
    struct.pack_into("<iiii", r, 169, persons, animals, animals, 0)
    for i in range(persons):
        base = 185 + 288 * i
        x = 100 + 150 * i
        struct.pack_into("<i9B", r, base, i + 1, 1, 1, 1, 0, 1, 0, 1 if i == 0 else 0, 1, 0)
        struct.pack_into("<fffd", r, base + 13, 0.8, 0.9, 0.7, 0.02)
        struct.pack_into("<iiiif", r, base + 53, x, 80, x + 60, 150, 0.9)
        struct.pack_into("<iiiif", r, base + 73, x - 30, 60, x + 90, 460, 0.8)
        for k in range(14):
            struct.pack_into("<fff", r, base + 93 + 12 * k, x + 4.0 * k, 100.0 + 25 * k, 0.8)
    for i in range(animals):
        base = 3065 + 64 * i
        struct.pack_into("<iBi", r, base, i + 1, 1, 0)
        struct.pack_into("<iiiif", r, base + 9, 200, 200, 300, 300, 0.8)
    struct.pack_into("<Bii", r, 4025, 1, 1, scenes)
    for i in range(scenes):
        struct.pack_into("<if", r, 4034 + 8 * i, (3 * i + 2) % 25, 0.9 - 0.2 * i)
    return bytes(r)


def u16(v):
    # ConsumeIntegralInRange reads the most significant byte first.
    return [(v >> 8) & 0xFF, v & 0xFF]


def seed(records, ops, mode=0):
    # mode: the switches (1 log, 2 dump, 4 draw boxes), the harness's first choice
    return b"".join(records) + bytes(reversed([mode] + ops))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "process_fuzzer")
    os.makedirs(out, exist_ok=True)
    seeds = {
        # one plain frame, then a full queue and a tag request over it
        "plain_stream": seed([record()],
                             [OP_NEW, 0, OP_REPEAT, 129, 35, 0, OP_TAG_RECENT] + u16(8) + u16(3000) + [1]),
        # persons, scenes and a jump, requested twice (the second repeats the first)
        "people_scenes": seed([record(persons=3, scenes=3, jump=True)],
                              [OP_NEW, 0, OP_REPEAT, 100, 35, 0,
                               OP_TAG_RECENT] + u16(2) + u16(2000) + [0] +
                              [OP_TAG_RECENT] + u16(3) + u16(2000) + [0]),
        # transition runs of type 3 and 4, then a reset
        "transitions": seed([record(trans=3), record(trans=4, time=3000)],
                            [OP_NEW, 0, OP_REPEAT, 30, 35, 0, OP_NEW, 0, OP_REPEAT, 30, 35, 0,
                             OP_TAG_RECENT] + u16(4) + u16(4000) + [1] + [OP_RESET]),
        # front camera and heat escape
        "front_heat": seed([record(camera=15, front=1), record(animals=2, time=2000)],
                           [OP_NEW, 0, OP_REPEAT, 20, 35, 1, OP_NEW, 1, OP_TAG_RECENT] + u16(1) + u16(100) + [1]),
        # an odd geometry: stride above width, odd height, rotated
        "odd_geometry": seed([record(w=321, h=241, stride=336, angle=90, persons=1)],
                             [OP_NEW, 0, OP_REPEAT, 10, 35, 0, OP_POKE] + u16(70) + [7, 0,
                              OP_TAG_RECENT] + u16(5) + u16(400) + [0]),
    }
    # dump and draw-box mode over persons with boxes
    seeds["dump_boxes"] = seed([record(persons=3, scenes=1)],
                               [OP_NEW, 0, OP_REPEAT, 5, 35, 0], mode=7)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
