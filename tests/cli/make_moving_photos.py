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


def exif_with_maker_note(date_time, content_id):
    """An APP1 EXIF block (little-endian TIFF) whose Exif IFD holds
    DateTimeOriginal and a maker note: a 14-byte header (a name that is not
    read, a u16 version, the byte order "MM") and a big-endian IFD with the
    content identifier as entry 0x0011 (ASCII), its offset from the maker
    note's start."""
    cid = content_id.encode() + b"\x00"
    note = b"MakerNote\x00" + struct.pack(">H", 1) + b"MM"
    note += struct.pack(">H", 1) + struct.pack(">HHII", 0x0011, 2, len(cid), 14 + 2 + 12 + 4) + struct.pack(">I", 0)
    note += cid
    dt = date_time.encode() + b"\x00"
    ifd0 = 8
    exif_ifd = ifd0 + 2 + 12 + 4
    data = exif_ifd + 2 + 2 * 12 + 4
    tiff = b"II*\x00" + struct.pack("<I", ifd0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x9003, 2, len(dt), data)
    tiff += struct.pack("<HHII", 0x927C, 7, len(note), data + len(dt)) + struct.pack("<I", 0)
    tiff += dt + note
    return segment(0xE1, b"Exif\x00\x00" + tiff)


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def with_movie_metadata(movie, content_id, still_time_s):
    """The QuickTime movie with, at the end of its moov, the content
    identifier as QuickTime metadata (meta: hdlr mdta, keys, ilst) and a timed
    metadata track declaring the still-image-time key (mebx), whose empty
    edit puts its sample at `still_time_s`."""
    data = read(movie)
    at = data.index(b"moov") - 4
    size = struct.unpack(">I", data[at:at + 4])[0]
    assert at + size == len(data), "moov is the last box"
    moov = data[at + 8:at + size]
    mvhd = moov.index(b"mvhd") + 4
    timescale = struct.unpack(">I", moov[mvhd + 12:mvhd + 16])[0]
    key = b"com.example.quicktime.content.identifier"
    meta = box(b"meta", box(b"hdlr", b"\x00" * 8 + b"mdta" + b"\x00" * 13) +
               box(b"keys", struct.pack(">II", 0, 1) + struct.pack(">I", 8 + len(key)) + b"mdta" + key) +
               box(b"ilst", box(struct.pack(">I", 1), box(b"data", struct.pack(">II", 1, 0) + content_id.encode()))))
    time_key = b"com.example.quicktime.still-image-time"
    mebx = box(b"mebx", b"\x00" * 6 + struct.pack(">H", 1) +
               box(b"keys", box(struct.pack(">I", 1), box(b"keyd", b"mdta" + time_key))))
    ticks = round(still_time_s * timescale)
    stbl = box(b"stbl", box(b"stsd", struct.pack(">II", 0, 1) + mebx) +
               box(b"stts", struct.pack(">IIII", 0, 1, 1, 1)) + box(b"stsc", struct.pack(">IIIII", 0, 1, 1, 1, 1)) +
               box(b"stsz", struct.pack(">III", 0, 1, 1)) + box(b"stco", struct.pack(">III", 0, 1, 8)))
    mdia = box(b"mdia", box(b"mdhd", struct.pack(">IIIIIHH", 0, 0, 0, timescale, 1, 0, 0)) +
               box(b"hdlr", b"\x00" * 8 + b"meta" + b"\x00" * 13) + box(b"minf", box(b"nmhd", b"\x00" * 4) + stbl))
    edts = box(b"edts", box(b"elst", struct.pack(">II", 0, 2) + struct.pack(">IiI", ticks, -1, 1 << 16) +
                            struct.pack(">IiI", 1, 0, 1 << 16)))
    tkhd = box(b"tkhd", struct.pack(">IIIII", 0, 0, 0, 9, 0) + struct.pack(">I", ticks + 1) + b"\x00" * 60)
    trak = box(b"trak", tkhd + edts + mdia)
    return data[:at] + box(b"moov", moov + meta + trak)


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
    # A still and a QuickTime movie of other names that share a content
    # identifier; the movie's still-image time at 0.6 s. Beside them a still
    # and a movie of one stem without identifiers, paired by the stem.
    os.makedirs(os.path.join(WORK, "shapes", "live"), exist_ok=True)
    shared = clip("live.mov", "messi5.jpg", 4)
    write("shapes/live", "IMG_4001.JPG", jpeg(sa, exif_with_maker_note("2026:01:02 11:00:00", "8C1F-4E2A-LIVE")))
    write("shapes/live", "IMG_E4001.MOV", with_movie_metadata(shared, "8C1F-4E2A-LIVE", 0.6))
    write("shapes/live", "IMG_4002.JPG", jpeg(sa))
    os.replace(clip("stem.mov", "basketball1.png", 4), os.path.join(WORK, "shapes", "live", "IMG_4002.MOV"))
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
