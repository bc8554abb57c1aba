// Writes a gallery page for tests/cli/gallery_browser.sh from the stills
// named on the command line, with the cards a run can give: a decoded
// still, a kept shutter frame, a failed photo with a hostile long name and a
// missing still, and a still that is not an image.
//   gallery_driver OUT.html LANDSCAPE.jpg PORTRAIT.jpg NOT_AN_IMAGE
// `gallery_driver --built-in` exits 0 when this build decodes stills and
// encodes PNG, so that the page must show every picture.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/vimoratag/photos/gallery_page.h"
#include "tools/vimoratag/photos/still_image.h"

namespace {

using vimoratag_tool::GalleryCard;
using vimoratag_tool::kGalleryThumbnailWidth;
using vimoratag_tool::ReadStill;
using vimoratag_tool::Thumbnail;

// The still itself stands in for the clip's frames; a grey ramp where no decoder is built in.
Thumbnail FrameOf(const std::string& still) {
  Thumbnail t = ReadStill(still, UINT64_MAX, kGalleryThumbnailWidth).picture;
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
  c.size = size;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--built-in") {
    const Thumbnail dot{1, 1, {0, 0, 0}};
    return vimoratag_tool::StillDecodersBuiltIn() && !vimoratag_tool::PngDataUri(dot).empty() ? 0 : 1;
  }
  if (argc != 5) {
    std::cerr << "usage: gallery_driver OUT.html LANDSCAPE.jpg PORTRAIT.jpg NOT_AN_IMAGE\n";
    return 2;
  }
  std::vector<GalleryCard> cards;
  GalleryCard wide = Card(0, argv[2], "motion-photo", "640x480");
  wide.shutter = FrameOf(argv[2]);
  wide.best = FrameOf(argv[3]);
  wide.bestFrame = 61;
  wide.bestTime = 2033;
  cards.push_back(wide);

  GalleryCard tall = Card(1, argv[3], "pair", "480x640");
  tall.shutter = tall.best = FrameOf(argv[3]);
  tall.bestFrame = 44;
  tall.bestTime = 1480;
  tall.bestIsShutter = true;
  tall.repeat = true;
  tall.clipScene = 11;
  tall.stillSource = "middle";
  cards.push_back(tall);

  GalleryCard failed =
      Card(2, "/sdcard/DCIM/Camera/MVIMG_20270102_<b>\"quoted\"&amp;_" + std::string(80, 'x') + ".jpg",
           "microvideo", "1080x1920");
  failed.ret = -3;
  cards.push_back(failed);

  GalleryCard garbage = Card(3, argv[4], "trailer", "1920x1080");
  garbage.shutter = FrameOf(argv[2]);
  garbage.best = FrameOf(argv[2]);
  garbage.bestFrame = 50;
  garbage.bestTime = 1680;
  garbage.clipScene = 18;
  garbage.themeScene = 124;
  cards.push_back(garbage);

  std::ofstream out(argv[1], std::ios::binary);
  out << vimoratag_tool::BuildGallery("Moving photos <test> & \"gallery\"", cards, {});
  return out ? 0 : 1;
}
