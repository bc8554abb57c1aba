// Writes gallery pages for tests/cli/gallery_browser.sh from the stills
// named on the command line.
//   gallery_driver OUT.html LANDSCAPE.jpg PORTRAIT.jpg NOT_AN_IMAGE
// gives the cards a run can give: a decoded still, a kept shutter frame and
// a repeat, a failed photo with a hostile long name and a missing still, a
// still that is not an image and a shutter frame the library never saw,
// and the skipped and faulty files below them (one named in Latin-1).
//   gallery_driver --many N OUT.html LANDSCAPE.jpg PORTRAIT.jpg
// gives N cards of those stills, as a long run would, for the page's size
// and opening time.
// `gallery_driver --built-in` exits 0 when this build decodes stills and
// encodes JPEG, so that the page must show every picture.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/vimoratag/photos/gallery_page.h"
#include "tools/vimoratag/photos/still_image.h"

namespace {

using vimoratag_tool::GalleryCard;
using vimoratag_tool::GalleryProblem;
using vimoratag_tool::ReadStill;
using vimoratag_tool::Thumbnail;

// The still itself stands in for the clip's frames (read larger than the
// box, as the frames are scaled down on the page too); a grey ramp where no
// decoder is built in.
Thumbnail FrameOf(const std::string& still) {
  Thumbnail t = ReadStill(still, UINT64_MAX, 320).picture;
  if (!t.Empty()) return t;
  t.width = 320;
  t.height = 180;
  for (int32_t i = 0; i < t.width * t.height; ++i)
    t.rgb.insert(t.rgb.end(), 3, uint8_t(i % t.width * 255 / 320));
  return t;
}

GalleryCard Card(int32_t id, const std::string& file, const std::string& format, const std::string& size) {
  GalleryCard c;
  c.id = id;
  c.file = file;
  c.format = format;
  c.found = "xmp";
  c.size = size;
  c.clipSize = "1920x1080";
  c.captureDate = "2027-01-02 09:30:0" + std::to_string(id % 10) + ".250";
  c.frames = 90;
  c.stillFile = file;
  c.stillBytes = UINT64_MAX;
  c.stillTime = 1480;
  c.stillSource = "xmp";
  c.shutterFrame = 44;
  c.clipScore = 0.6875f;
  c.clipScene = 108;
  c.themeScene = 108;
  return c;
}

bool Write(const std::string& path, const std::vector<GalleryCard>& cards,
           const std::vector<GalleryProblem>& problems) {
  std::ofstream out(path, std::ios::binary);
  out << vimoratag_tool::BuildGallery("Moving photos <test> & \"gallery\"", cards, problems);
  return static_cast<bool>(out);
}

int FourCards(char** argv) {
  std::vector<GalleryCard> cards;
  GalleryCard wide = Card(0, argv[2], "motion-photo", "640x480");
  wide.shutter = FrameOf(argv[2]);
  wide.best = FrameOf(argv[3]);
  wide.bestFrame = 61;
  wide.bestTime = 2033;
  cards.push_back(wide);

  GalleryCard tall = Card(1, argv[3], "pair", "480x640");
  tall.found = "pair";
  tall.clipSize = "1080x1440";
  tall.shutter = tall.best = FrameOf(argv[3]);
  tall.bestFrame = 44;
  tall.bestTime = 1480;
  tall.bestIsShutter = true;
  tall.repeat = true;
  tall.repeatOf = 0;
  tall.clipScene = 11;
  tall.stillSource = "middle";
  cards.push_back(tall);

  GalleryCard failed =
      Card(2, "/sdcard/DCIM/Camera/MVIMG_20270102_<b>\"quoted\"&amp;_" + std::string(80, 'x') + ".jpg",
           "microvideo", "1080x1920");
  failed.ret = -3;
  failed.captureDate = "";
  cards.push_back(failed);

  GalleryCard garbage = Card(3, argv[4], "trailer", "1920x1080");
  garbage.found = "scan";
  garbage.shutter = FrameOf(argv[2]);
  garbage.best = FrameOf(argv[2]);
  garbage.bestFrame = 50;
  garbage.bestTime = 1680;
  garbage.clipScene = 18;
  garbage.themeScene = 124;
  garbage.shutterInWindow = false;
  garbage.warnings = {"the XMP is not well-formed; video found by scan"};
  cards.push_back(garbage);

  const std::vector<GalleryProblem> problems = {
      {"/sdcard/DCIM/notes.txt", "not a moving photo", false},
      {"/sdcard/DCIM/caf\xe9.MP.jpg", "the video's bytes lie outside the file", true},
      {"/sdcard/DCIM/<i>empty</i>.jpg", "empty file", false},
  };
  return Write(argv[1], cards, problems) ? 0 : 1;
}

int ManyCards(int n, const std::string& out, const std::string& landscape, const std::string& portrait) {
  const Thumbnail wideFrame = FrameOf(landscape), tallFrame = FrameOf(portrait);
  std::vector<GalleryCard> cards;
  for (int32_t i = 0; i < n; ++i) {
    const bool tall = i % 3 == 2;
    GalleryCard c = Card(i, tall ? portrait : landscape, "motion-photo", tall ? "360x640" : "640x360");
    c.shutter = tall ? tallFrame : wideFrame;
    c.best = i % 2 == 0 ? c.shutter : (tall ? wideFrame : tallFrame);
    c.bestFrame = i % 2 == 0 ? 44 : 61;
    c.bestTime = i % 2 == 0 ? 1480 : 2033;
    c.bestIsShutter = i % 2 == 0;
    c.repeat = i % 7 == 6;
    c.repeatOf = c.repeat ? i - 1 : -1;
    c.shutterInWindow = i % 10 != 9;
    cards.push_back(c);
  }
  return Write(out, cards, {{"/sdcard/DCIM/notes.txt", "not a moving photo", false}}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--built-in") {
    const Thumbnail dot{1, 1, {0, 0, 0}};
    return vimoratag_tool::StillDecodersBuiltIn() && !vimoratag_tool::JpegDataUri(dot, 80).empty() ? 0 : 1;
  }
  if (argc == 6 && std::string(argv[1]) == "--many") {
    const int n = std::atoi(argv[2]);
    if (n > 0 && n <= 100000) return ManyCards(n, argv[3], argv[4], argv[5]);
  }
  if (argc != 5) {
    std::cerr << "usage: gallery_driver OUT.html LANDSCAPE.jpg PORTRAIT.jpg NOT_AN_IMAGE\n"
                 "       gallery_driver --many N OUT.html LANDSCAPE.jpg PORTRAIT.jpg\n";
    return 2;
  }
  return FourCards(argv);
}
