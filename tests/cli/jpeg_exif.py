#!/usr/bin/env python3
"""The few facts of a JPEG that the export test checks, read by the public
JPEG and TIFF layouts, and a still given an EXIF orientation.

  jpeg_exif.py read FILE
      prints "WxH orientation=N time=YYYY:MM:DD HH:MM:SS.SSS thumbnail=yes|no"
      (orientation 0 and time "none" when absent)
  jpeg_exif.py turn IN OUT DATE_TIME SUB_SECONDS ORIENTATION
      copies IN with its EXIF block replaced by one that holds ORIENTATION
      and the capture time (a moving photo finds its video from the end, so
      the block may change size)
"""
import struct
import sys


def segments(data):
    """(marker, payload offset, payload) of each segment before the image data."""
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if marker in (0xD9, 0xDA):
            return
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        yield marker, at, data[at + 4:at + 2 + length]
        at += 2 + length


def ifd_entries(tiff, offset, endian):
    count = struct.unpack(endian + "H", tiff[offset:offset + 2])[0]
    for i in range(count):
        e = offset + 2 + 12 * i
        tag, kind, n = struct.unpack(endian + "HHI", tiff[e:e + 8])
        yield tag, kind, n, tiff[e + 8:e + 12]
    yield None, None, None, tiff[offset + 2 + 12 * count:offset + 6 + 12 * count]


def ascii_value(tiff, endian, n, field):
    raw = field[:n] if n <= 4 else tiff[struct.unpack(endian + "I", field)[0]:][:n]
    return raw.split(b"\x00")[0].decode()


def read(path):
    data = open(path, "rb").read()
    size, orientation, date, sub, thumbnail = "?", 0, None, "", "no"
    for marker, _, payload in segments(data):
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", payload[1:5])
            size = f"{w}x{h}"
        if marker == 0xE1 and payload.startswith(b"Exif\x00\x00"):
            tiff = payload[6:]
            endian = "<" if tiff[:2] == b"II" else ">"
            ifd0 = struct.unpack(endian + "I", tiff[4:8])[0]
            exif_ifd = None
            for tag, kind, n, field in ifd_entries(tiff, ifd0, endian):
                if tag is None:
                    thumbnail = "yes" if struct.unpack(endian + "I", field)[0] != 0 else "no"
                elif tag == 0x0112:
                    orientation = struct.unpack(endian + "H", field[:2])[0]
                elif tag == 0x8769:
                    exif_ifd = struct.unpack(endian + "I", field)[0]
            for tag, kind, n, field in ifd_entries(tiff, exif_ifd, endian) if exif_ifd else ():
                if tag == 0x9003:
                    date = ascii_value(tiff, endian, n, field)
                elif tag == 0x9291:
                    sub = ascii_value(tiff, endian, n, field)
    time = f"{date}.{sub}" if date else "none"
    print(f"{size} orientation={orientation} time={time} thumbnail={thumbnail}")


def exif_block(date_time, sub_seconds, orientation):
    dt = date_time.encode() + b"\x00"
    ss = sub_seconds.encode().ljust(3, b"0")[:3] + b"\x00"
    ifd0 = 8
    exif_ifd = ifd0 + 2 + 2 * 12 + 4
    data = exif_ifd + 2 + 2 * 12 + 4
    tiff = b"II*\x00" + struct.pack("<I", ifd0)
    tiff += struct.pack("<H", 2) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff += struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x9003, 2, len(dt), data)
    tiff += struct.pack("<HHI", 0x9291, 2, len(ss)) + ss + struct.pack("<I", 0) + dt
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def turn(src, dst, date_time, sub_seconds, orientation):
    data = open(src, "rb").read()
    for marker, at, payload in segments(data):
        if marker == 0xE1 and payload.startswith(b"Exif\x00\x00"):
            end = at + 4 + len(payload)
            data = data[:at] + exif_block(date_time, sub_seconds, int(orientation)) + data[end:]
            break
    else:
        sys.exit(f"{src}: no EXIF block")
    open(dst, "wb").write(data)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        turn(*sys.argv[2:7])
