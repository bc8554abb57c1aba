#!/usr/bin/env python3
"""Builds the moving photos of the photos CLI test from clips that ffmpeg
made: JPEG stills (a frame of their clip) with an XMP packet and an EXIF
capture time written here, the video appended in each form.

Usage: make_moving_photos.py FFMPEG PHOTOS_DIR WORK_DIR
Writes WORK_DIR/good/ (the tagged photos and a pair, a plain JPEG and a text
file that are skipped), WORK_DIR/bad/ (one faulty photo of each kind), and
WORK_DIR/shapes/ (the further shapes of phones and exports, each by its
public layout: the SEF trailer, an appended video, trailers after the video,
damaged metadata, .MP4 pairs, a long clip, odd names and linked folders).
"""
import os
import struct
import subprocess
import sys

FFMPEG, PHOTOS, WORK = sys.argv[1:4]
CAMERA = "http://ns.google.com/photos/1.0/camera/"
CONTAINER = "http://ns.google.com/photos/1.0/container/"
ITEM = "http://ns.google.com/photos/1.0/container/item/"
X264 = ["-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast"]


def ffmpeg(*args):
    subprocess.run([FFMPEG, "-v", "error", "-y", "-nostdin", *args], check=True)


def clip(name, photo, x_step, extra=()):
    """A 1 s clip at 15 fps: a 320x240 pan across a photograph."""
    out = os.path.join(WORK, "clips", name)
    ffmpeg("-loop", "1", "-i", os.path.join(PHOTOS, photo), "-vf",
           f"scale=480:240,setsar=1,crop=320:240:x='n*{x_step}':y=0", "-r", "15", "-frames:v", "15", *X264,
           *extra, out)
    return out


def mirror(video, out):
    """The clip with its track header's matrix mirrored left to right (a = -1,
    moved back by its width), written in place of the identity matrix."""
    data = bytearray(read(video))
    at = data.index(b"tkhd") - 4
    assert data[at + 8] == 0, "a version 0 track header"
    matrix = at + 8 + 4 + 20 + 8 + 8
    width = struct.unpack(">I", data[matrix + 36:matrix + 40])[0]
    assert struct.unpack(">9i", data[matrix:matrix + 36]) == (1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 30)
    data[matrix:matrix + 36] = struct.pack(">9i", -(1 << 16), 0, 0, 0, 1 << 16, 0, width, 0, 1 << 30)
    with open(out, "wb") as f:
        f.write(data)


def still(video):
    out = os.path.join(WORK, "clips", os.path.basename(video) + ".jpg")
    ffmpeg("-i", video, "-frames:v", "1", "-q:v", "4", out)
    with open(out, "rb") as f:
        return f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def segment(marker, payload):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def xmp_packet(camera_prefix, attributes, items=(), item_prefix="Item"):
    """An XMP packet: camera properties as attributes, the directory as a sequence."""
    attrs = " ".join(f'{camera_prefix}:{k}="{v}"' for k, v in attributes.items())
    lis = "".join(
        '<rdf:li rdf:parseType="Resource"><Container:Item ' +
        " ".join(f'{item_prefix}:{k}="{v}"' for k, v in item.items()) + "/></rdf:li>" for item in items)
    directory = f"<Container:Directory><rdf:Seq>{lis}</rdf:Seq></Container:Directory>" if items else ""
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            f'<rdf:Description rdf:about="" xmlns:{camera_prefix}="{CAMERA}" xmlns:Container="{CONTAINER}" '
            f'xmlns:{item_prefix}="{ITEM}" {attrs}>{directory}</rdf:Description></rdf:RDF></x:xmpmeta>'
            '<?xpacket end="w"?>')


def xmp_app1(packet):
    return segment(0xE1, b"http://ns.adobe.com/xap/1.0/\x00" + packet.encode())


def xmp_segment(camera_prefix, attributes, items=(), item_prefix="Item"):
    return xmp_app1(xmp_packet(camera_prefix, attributes, items, item_prefix))


def exif_segment(date_time, sub_seconds):
    """An APP1 EXIF block: IFD0 with the Exif IFD pointer, the Exif IFD with
    DateTimeOriginal and SubSecTimeOriginal (little-endian TIFF)."""
    dt = date_time.encode() + b"\x00"
    ss = sub_seconds.encode() + b"\x00"
    ifd0 = 8
    exif_ifd = ifd0 + 2 + 12 + 4
    data = exif_ifd + 2 + 2 * 12 + 4
    tiff = b"II*\x00" + struct.pack("<I", ifd0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    ss_value = ss.ljust(4, b"\x00") if len(ss) <= 4 else struct.pack("<I", data + len(dt))
    tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x9003, 2, len(dt), data)
    tiff += struct.pack("<HHI", 0x9291, 2, len(ss)) + ss_value + struct.pack("<I", 0)
    tiff += dt + (ss if len(ss) > 4 else b"")
    return segment(0xE1, b"Exif\x00\x00" + tiff)


def jpeg(still_bytes, *segments):
    assert still_bytes[:2] == b"\xff\xd8"
    return still_bytes[:2] + b"".join(segments) + still_bytes[2:]


def write(folder, name, data):
    path = os.path.join(WORK, folder, name)
    with open(path, "wb") as f:
        f.write(data)


def motion_photo(still_bytes, video, camera_prefix, timestamp, date, extra_items=(), after=b""):
    items = [{"Mime": "image/jpeg", "Semantic": "Primary", "Length": 0, "Padding": 0},
             {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": len(video)}] + list(extra_items)
    attributes = {"MotionPhoto": 1, "MotionPhotoVersion": 1}
    if timestamp is not None:
        attributes["MotionPhotoPresentationTimestampUs"] = timestamp
    segments = [xmp_segment(camera_prefix, attributes, items)]
    if date:
        segments.insert(0, exif_segment(*date))
    return jpeg(still_bytes, *segments) + video + after


def main():
    for folder in ("clips", "good", "good/pairs", "bad"):
        os.makedirs(os.path.join(WORK, folder), exist_ok=True)
    a = clip("a.mp4", "basketball1.png", 8)
    b = clip("b.mp4", "messi5.jpg", 8)
    c = clip("c.mp4", "basketball1.png", 4)
    d = clip("d.mov", "messi5.jpg", 4)
    e = clip("e_upright.mp4", "basketball1.png", 2)
    rotated = os.path.join(WORK, "clips", "e.mp4")
    ffmpeg("-i", e, "-c", "copy", "-metadata:s:v:0", "rotate=90", rotated)
    mirror(e, os.path.join(WORK, "clips", "e_mirror.mp4"))
    i = clip("i.mp4", "messi5.jpg", 2)
    va, vb, vc, ve, vi = (read(p) for p in (a, b, c, rotated, i))

    # 1.0 with the shutter in the XMP (200 ms), the camera namespace as Camera:.
    write("good", "PXL_A.MP.jpg", motion_photo(still(a), va, "Camera", 200000, ("2026:01:02 10:00:00", "000")))
    # The older form, written with GCamera:, the timestamp "not set": the middle.
    attributes = {"MicroVideo": 1, "MicroVideoVersion": 1, "MicroVideoOffset": len(vb),
                  "MicroVideoPresentationTimestampUs": -1}
    write("good", "MVIMG_B.jpg",
          jpeg(still(b), exif_segment("2026:01:02 10:00:05", "250"), xmp_segment("GCamera", attributes)) + vb)
    # The trailer form without XMP or capture time, with a trailer after the video.
    write("good", "SAM_C.jpg", jpeg(still(c)) + b"MotionPhoto_Data" + vc + b"SEFH\x6b\x00\x00\x00SEFT")
    # A still + .MOV pair 1 s after the first photo: its clip would overlap it.
    os.replace(d, os.path.join(WORK, "good", "pairs", "IMG_D.MOV"))
    write("good/pairs", "IMG_D.JPG", jpeg(still(os.path.join(WORK, "good", "pairs", "IMG_D.MOV")),
                                          exif_segment("2026:01:02 10:00:01", "0")))
    # A clip recorded sideways (display matrix: turn 90 degrees).
    write("good", "PXL_E.MP.jpg", motion_photo(still(rotated), ve, "Camera", 500000, ("2026:01:02 10:00:10", "5")))
    # Three items: a gain map after the video, counted from the end.
    gain = still(i)
    write("good", "PXL_I.MP.jpg",
          motion_photo(still(i), vi, "GCamera", None, ("2026:01:02 10:00:20", "0"),
                       [{"Mime": "image/jpeg", "Semantic": "GainMap", "Length": len(gain)}], gain))
    # Skipped: a plain JPEG and a text file.
    write("good", "plain.jpg", jpeg(still(a), exif_segment("2026:01:02 09:00:00", "0")))
    write("good", "notes.txt", b"not a photo\n")

    # Faulty: the directory's lengths exceed the file.
    big = {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": 10 ** 9}
    data = jpeg(still(a), xmp_segment("Camera", {"MotionPhoto": 1}, [{"Semantic": "Primary"}, big])) + va
    write("bad", "PXL_F.MP.jpg", data)
    # A truncated video: the offset is right, the video's second half is gone.
    half = vb[: len(vb) // 2]
    write("bad", "MVIMG_G.jpg", jpeg(still(b), xmp_segment("GCamera", {"MicroVideo": 1, "MicroVideoOffset": len(half)}))
          + half)
    # The marker without a video after it.
    write("bad", "SAM_H.jpg", jpeg(still(c)) + b"MotionPhoto_Data" + b"\x00" * 64)
    # Two MotionPhoto items.
    two = [{"Semantic": "Primary"}, {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": len(va)},
           {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": len(va)}]
    write("bad", "PXL_J.MP.jpg", jpeg(still(a), xmp_segment("Camera", {"MotionPhoto": 1}, two)) + va + va)
    shapes(a, va, vb, vc, vi)


def sef_trailer(video, after=b"Image_UTC_Data"):
    """A SEF trailer (little-endian): a block before the video's, the
    MotionPhoto_Data block, a block after it, then the SEFH directory of
    12-byte entries (u16 0, u16 type, u32 offset back from SEFH, u32 size),
    its u32 length and SEFT."""
    blocks = [(0x0A01, b"Image_UTC_Data", b"1767348000000"), (0x0A30, b"MotionPhoto_Data", video),
              (0x0A20, b"MCC_Data", after)]
    data, places = b"", []
    for kind, name, payload in blocks:
        block = struct.pack("<HHI", 0, kind, len(name)) + name + payload
        places.append((kind, len(data), len(block)))
        data += block
    entries = b"".join(struct.pack("<HHII", 0, kind, len(data) - at, size) for kind, at, size in places)
    directory = b"SEFH" + struct.pack("<II", 106, len(places)) + entries
    return data + directory + struct.pack("<I", len(directory)) + b"SEFT"


def shapes(a, va, vb, vc, vi):
    """The shapes beyond the four forms, in WORK/shapes (tagged), WORK/faults."""
    for folder in ("shapes", "faults", "shapes/exports", "elsewhere", "elsewhere/deeper"):
        os.makedirs(os.path.join(WORK, folder), exist_ok=True)
    sa = still(a)
    # The SEF trailer, its XMP claiming an item of length 0 whose padding adds up to nothing.
    zero = [{"Mime": "image/jpeg", "Semantic": "Primary", "Length": 0, "Padding": 0},
            {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": 0, "Padding": 0}]
    write("shapes", "SAM_S.jpg", jpeg(sa, xmp_segment("GCamera", {"MotionPhoto": 1}, zero)) + sef_trailer(vc))
    # No XMP: one video appended, then two (a 5-frame preview and the whole clip).
    write("shapes", "APP_N.jpg", jpeg(sa) + vb)
    preview = clip("preview.mp4", "messi5.jpg", 8, ("-frames:v", "5"))
    write("shapes", "APP_TWO.jpg", jpeg(sa) + read(preview) + vi)
    # A trailer after the video of the 1.0 form and of the older one.
    tail = b"SEFH" + b"\x00" * 40 + b"SEFT"
    write("shapes", "PXL_T.MP.jpg", motion_photo(sa, va, "Camera", None, None, after=tail))
    attributes = {"MicroVideo": 1, "MicroVideoOffset": len(vb) + len(tail)}
    write("shapes", "MVIMG_T.jpg", jpeg(sa, xmp_segment("GCamera", attributes)) + vb + tail)
    # Gain maps between the still and the video.
    gain = still(os.path.join(WORK, "clips", "i.mp4"))
    items = [{"Mime": "image/jpeg", "Semantic": "Primary", "Length": 0},
             {"Mime": "image/jpeg", "Semantic": "GainMap", "Length": len(gain)},
             {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": len(vi)}]
    write("shapes", "PXL_GB.MP.jpg", jpeg(sa, xmp_segment("Camera", {"MotionPhoto": 1}, items)) + gain + vi)
    # The item namespace under a prefix of the writer's own.
    items = [{"Mime": "image/jpeg", "Semantic": "Primary", "Length": 0},
             {"Mime": "video/mp4", "Semantic": "MotionPhoto", "Length": len(va)}]
    write("shapes", "PXL_NS.MP.jpg", jpeg(sa, xmp_segment("Camera", {"MotionPhoto": 1}, items, "ContainerItem")) + va)
    # Damaged metadata, the video intact: an XMP that is not well-formed, one
    # cut short, an APP1 length one too long, a MotionPhoto flag without a directory.
    packet = xmp_packet("Camera", {"MotionPhoto": 1}, items)
    write("shapes", "PXL_BAD.MP.jpg", jpeg(sa, xmp_app1(packet.replace("</rdf:Seq>", "</rdf:Sek>"))) + va)
    write("shapes", "PXL_CUT.MP.jpg", jpeg(sa, xmp_app1(packet[: len(packet) // 2])) + va)
    app1 = bytearray(xmp_app1(packet))
    app1[2:4] = struct.pack(">H", struct.unpack(">H", app1[2:4])[0] + 1)
    write("shapes", "PXL_LEN.MP.jpg", jpeg(sa, bytes(app1)) + va)
    write("shapes", "PXL_FLAG.MP.jpg", jpeg(sa, xmp_segment("Camera", {"MotionPhoto": 1})) + va)
    # A name that is not UTF-8 (Latin-1), and an empty file.
    write("shapes", b"caf\xe9.MP.jpg".decode("utf-8", "surrogateescape"), motion_photo(sa, va, "Camera", None, None))
    write("shapes", "empty.jpg", b"")
    # An export's pair: a still and an .MP4 of its stem.
    os.replace(clip("p.mp4", "basketball1.png", 4), os.path.join(WORK, "shapes", "exports", "IMG_P.MP4"))
    write("shapes/exports", "IMG_P.jpg", jpeg(sa))
    # A long clip (150 frames at 60 fps) with its shutter at 0.2 s: gone from the kept 120.
    long = os.path.join(WORK, "clips", "long.mp4")
    ffmpeg("-loop", "1", "-i", os.path.join(PHOTOS, "basketball1.png"), "-vf",
           "scale=480:240,setsar=1,crop=320:240:x='n':y=0", "-r", "60", "-frames:v", "150", *X264, long)
    write("shapes", "PXL_L.MP.jpg", motion_photo(sa, read(long), "Camera", 200000, None))
    # A folder reached by a symbolic link, with a link back up inside it.
    write("elsewhere/deeper", "PXL_K.MP.jpg", motion_photo(sa, va, "Camera", None, None))
    os.symlink("../elsewhere", os.path.join(WORK, "shapes", "linked"))
    os.symlink("..", os.path.join(WORK, "elsewhere", "deeper", "loop"))
    # Faulty: a damaged XMP that claims a moving photo, no video anywhere.
    write("faults", "PXL_Z.MP.jpg", jpeg(sa, xmp_app1(packet.replace("</rdf:Seq>", "</rdf:Sek>"))))


main()
