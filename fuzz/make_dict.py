#!/usr/bin/env python3
"""Writes fuzz/process.dict, the dictionary of process_fuzzer.

The harness reads floats, int32 and int64 values as raw little-endian bytes
(after the selector bytes 254 and 255, and in raw patches of the frame
record), so the tokens are those bytes: NaN, the infinities, -0, the int32
and int64 limits and their neighbours, and every threshold of the shipped
configuration (data/vimoratag_config.xml) as float, int32 and int64.
"""
import os
import struct
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))


def escape(data):
    return "".join("\\x%02x" % b for b in data)


def main():
    tokens = []  # (comment, bytes)
    nan = struct.pack("<f", float("nan"))
    tokens += [("float NaN", nan), ("float +inf", struct.pack("<f", float("inf"))),
               ("float -inf", struct.pack("<f", float("-inf"))), ("float -0", struct.pack("<f", -0.0)),
               ("float max", struct.pack("<I", 0x7F7FFFFF)), ("float smallest denormal", struct.pack("<I", 1)),
               ("float 2^31, beyond int32", struct.pack("<f", 2.0**31)),
               ("double NaN", struct.pack("<d", float("nan"))), ("double +inf", struct.pack("<d", float("inf"))),
               ("double -0", struct.pack("<d", -0.0))]
    for name, value in [("int32 max", 2**31 - 1), ("int32 min", -2**31), ("int32 min + 1", -2**31 + 1),
                        ("int32 -1", -1)]:
        tokens.append((name, struct.pack("<i", value)))
    for name, value in [("int64 max", 2**63 - 1), ("int64 min", -2**63), ("int64 min + 1", -2**63 + 1),
                        ("int64 -1", -1)]:
        tokens.append((name, struct.pack("<q", value)))
    config = ET.parse(os.path.join(HERE, "..", "data", "vimoratag_config.xml"))
    seen = set()
    for element in config.getroot().iter("Debug"):
        for key, text in element.attrib.items():
            value = float(text)
            forms = [("float", struct.pack("<f", value))]
            if value == int(value):
                forms += [("int32", struct.pack("<i", int(value))), ("int64", struct.pack("<q", int(value)))]
            for kind, data in forms:
                if data not in seen:
                    seen.add(data)
                    tokens.append(("%s %s as %s" % (key, text, kind), data))
    with open(os.path.join(HERE, "process.dict"), "w") as f:
        f.write("# Written by fuzz/make_dict.py: raw little-endian values for process_fuzzer.\n")
        for comment, data in tokens:
            f.write("# %s\n\"%s\"\n" % (comment, escape(data)))


if __name__ == "__main__":
    main()
