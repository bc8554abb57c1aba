// The gallery page: the summary's counts, a card's contents, and names from
// files that must reach the page as text, never as markup.
#include "tools/vimoratag/photos/gallery_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vimoratag/photos/still_image.h"

namespace {

using vimoratag_tool::BuildGallery;
using vimoratag_tool::GalleryCard;
using vimoratag_tool::Thumbnail;

// A card for a photo in `clipScene` with score 0.75. The still's path lies under `/nonexistent/`,
// so tests that print the still error rely on the file failing to open. `Thumbnail` fields, frame
// numbers, capture date, clip size and repeat data stay at their defaults, which tests use as the
// unknown cases. A nonzero `ret` makes the photo a failed one.
GalleryCard Card(int32_t id, const std::string& format, int32_t ret, int32_t scene, bool bestIsShutter) {
  GalleryCard c;
  c.id = id;
  c.file = "MVIMG_" + std::to_string(id) + ".jpg";
  c.format = format;
  c.size = "1080x1920";
  c.frames = 45;
  c.stillFile = "/nonexistent/" + c.file;
  c.stillBytes = 1000;
  c.stillTime = 1500;
  c.stillSource = "xmp";
  c.ret = ret;
  c.clipScore = 0.75f;
  c.clipScene = scene;
  c.themeScene = 108;
  c.bestIsShutter = bestIsShutter;
  return c;
}

// Cuts from the first `from` to the end of the next `to`, both markers included. A missing `from`
// gives an empty string, while a missing `to` gives the rest of the text. The search for `to`
// starts at `from` itself, so `to` must not occur inside `from`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return "";
  const size_t b = text.find(to, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b + to.size() - a);
}

TEST(GalleryPage, SummaryCountsFormatsScenesAndKeptShutters) {
  // Card 3 failed with -3, so its scene 11 and its true `bestIsShutter` must not count. That
  // leaves one Cat, two Dogs and one of scene 18, and card 0 as the single kept shutter: 1 of 4,
  // or 25%. The formats still add up to five.
  const std::vector<GalleryCard> cards = {
      Card(0, "motion-photo", 0, 12, true),  Card(1, "pair", 0, 11, false),
      Card(2, "motion-photo", 0, 12, false), Card(3, "trailer", -3, 11, true),
      Card(4, "motion-photo", 0, 18, false),
  };
  const std::string page = BuildGallery("run", cards, {});
  // Scenes in the library's order of ids; the failed photo counts as a photo and a format only.
  EXPECT_EQ(Between(page, "<section id=\"summary\">", "</section>"),
            "<section id=\"summary\"><h2>Summary</h2><table>"
            "<tr><th>photos</th><td>5</td></tr>"
            "<tr><th>library failures</th><td>1</td></tr>"
            "<tr><th>files not tagged</th><td>0 skipped, 0 faulty</td></tr>"
            "<tr><th>formats</th><td>motion-photo &times; 3<br>pair &times; 1<br>trailer &times; 1</td></tr>"
            "<tr><th>scenes</th><td>11 Cat &times; 1<br>12 Dog &times; 2<br>"
            "18 ChineseBuilding / OldBuildings &times; 1</td></tr>"
            "<tr><th>best frame is the shutter frame</th><td>1 of 4 tagged photos (25%)</td></tr>"
            "<tr><th>shutter frame unseen by the library</th><td>0</td></tr>"
            "</table></section>");
  // With no tagged photos there is nothing to divide by, so the row must end after "0 of 0 tagged
  // photos" without a percentage.
  const std::string empty = BuildGallery("none", {}, {});
  EXPECT_NE(empty.find("<tr><th>photos</th><td>0</td></tr>"), std::string::npos);
  EXPECT_NE(empty.find("<td>0 of 0 tagged photos</td>"), std::string::npos);
  // The pattern stops before the id, so a card with any number would match it.
  EXPECT_EQ(empty.find("<section class=\"card\""), std::string::npos);
}

TEST(GalleryPage, CardShowsTheTagAndWhyAPictureIsMissing) {
  GalleryCard kept = Card(7, "pair", 0, 12, true);
  // `repeatOf` is left at its default here, which must read as an earlier photo that is not known,
  // rather than as a link to some card.
  kept.repeat = true;
  kept.shutterFrame = 22;
  kept.bestFrame = 22;
  kept.bestTime = 1500;
  kept.clipScore = 0.8125f;
  // A scene id without a name must still be shown by its number.
  kept.themeScene = 99999;
  const std::string page = BuildGallery("run", {kept, Card(8, "trailer", -3, 11, false)}, {});
  const std::string card = Between(page, "<section class=\"card\" id=\"photo-7\">", "</section>");
  // Stops the test here if the card is missing, since every search below would then run on an
  // empty string.
  ASSERT_NE(card, "");
  EXPECT_NE(card.find("<h3>#7 MVIMG_7.jpg</h3>"), std::string::npos);
  EXPECT_NE(card.find("<p class=\"meta\">pair &middot; taken at an unknown time &middot; clip size unknown, "
                      "analysed at 1080x1920 &middot; 45 frames &middot; shutter at 1500 ms (xmp)</p>"),
            std::string::npos)
      << card;
  // The expected reason depends on the build: with decoders the missing file is the error, without
  // them the build's own message takes its place.
  const std::string stillError = vimoratag_tool::StillDecodersBuiltIn() ? "cannot open the still's file"
                                                                        : vimoratag_tool::StillsNotBuiltIn();
  EXPECT_NE(card.find("still not decoded: " + stillError), std::string::npos) << card;
  EXPECT_NE(card.find("clip at the shutter<br>frame 22 at 1500 ms"), std::string::npos);
  EXPECT_NE(card.find("library's best frame<br>frame 22 at 1500 ms"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>clip score</th><td>0.81</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>clip scene</th><td>12 Dog</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>theme</th><td>99999 (no name)</td></tr>"), std::string::npos);
  EXPECT_NE(
      card.find("<tr><th>repeats an earlier clip</th><td>yes (the earlier photo is not known)</td></tr>"),
      std::string::npos);
  // The repeat row's "yes" has no span, so this can match only a marked yes such as the one for
  // `bestIsShutter`, true on card 7.
  EXPECT_NE(card.find("<td><span class=\"yes\">yes</span></td>"), std::string::npos);

  const std::string failed = Between(page, "<section class=\"card\" id=\"photo-8\">", "</section>");
  EXPECT_NE(failed.find("failed, ret -3"), std::string::npos);
  // `Card` gave this photo a score of 0.75 too, so the row must be left out because of `ret`, not
  // because the score is unset.
  EXPECT_EQ(failed.find("clip score"), std::string::npos);
  EXPECT_NE(failed.find("library's best frame<br>frame unknown</figcaption>"), std::string::npos)
      << "no frame number when unknown";
}

TEST(GalleryPage, ThumbnailsBecomeImagesOrSayWhyNot) {
  GalleryCard c = Card(0, "pair", 0, 12, true);
  // The pixel buffer holds three bytes a pixel, row by row: 2 x 1 x 3 = 6, one red pixel and one
  // blue. The other thumbnail stays empty, to get the words in place of an image.
  c.shutter.width = 2;
  c.shutter.height = 1;
  c.shutter.rgb = {255, 0, 0, 0, 0, 255};
  const std::string page = BuildGallery("run", {c}, {});
  // Inlined at its size, decoded only near the view, as a JPEG where the build has TurboJPEG.
#ifdef VIMORATAG_HAVE_STILLS
  EXPECT_NE(page.find("<div class=\"pic kept\"><img alt=\"clip at the shutter\" width=\"2\" height=\"1\" "
                      "loading=\"lazy\" decoding=\"async\" src=\"data:image/jpeg;base64,/9j/"),
            std::string::npos);
#elif defined(VIMORATAG_HAVE_PNG)
  EXPECT_NE(page.find("src=\"data:image/png;base64,"), std::string::npos);
#else
  EXPECT_NE(page.find("no image (this build has no image encoder)"), std::string::npos);
#endif
  // `bestIsShutter` marks the box as kept even when it has no picture to show.
  EXPECT_NE(page.find("<div class=\"pic kept\">no best frame</div>"), std::string::npos);
}

TEST(GalleryPage, NamesFromFilesAreText) {
  GalleryCard c = Card(0, "pair\"><b>", 0, 12, false);
  // Holds a quote, an apostrophe, a tag and a ready-made `&amp;`. The last must be escaped again,
  // to `&amp;amp;`, or the page would show a different name from the file's.
  c.file = "<img src=x onerror=\"alert('1')\">&amp;.jpg";
  c.size = "<i>";
  c.stillSource = "</section>";
  // `Card` built this path from the old name, so changing `file` alone would leave the markup out
  // of it.
  c.stillFile = "/nonexistent/" + c.file;
  const std::string page =
      BuildGallery("<script>alert(1)</script> & \"co\"", {c}, {{"<s>x</s>", "<u>why</u>", true}});
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  // Searches the whole page, so it also fails if the page gains a script of its own. The checks
  // for `<b>`, `<i>` and `<s>` likewise bar those tags from this page's own markup.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;co&quot;</title>"),
            std::string::npos);
  // Apostrophes are expected to pass through unchanged, so an attribute holding such text has to
  // be delimited by double quotes.
  EXPECT_NE(page.find("#0 &lt;img src=x onerror=&quot;alert('1')&quot;&gt;&amp;amp;.jpg</h3>"),
            std::string::npos);
  EXPECT_NE(page.find("pair&quot;&gt;&lt;b&gt; &middot; taken"), std::string::npos);
  EXPECT_NE(page.find("analysed at &lt;i&gt; &middot;"), std::string::npos);
  EXPECT_EQ(page.find("<s>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>&lt;s&gt;x&lt;/s&gt;</td><td><span class=\"failed\">faulty</span></td>"
                      "<td>&lt;u&gt;why&lt;/u&gt;</td></tr>"),
            std::string::npos);
  // One card and the problems close once each: the hostile "</section>" stays text.
  size_t closes = 0;
  for (size_t at = page.find("</section>"); at != std::string::npos; at = page.find("</section>", at + 1))
    ++closes;
  // Summary, card and problems make three. `stillSource` written unescaped would add a fourth.
  EXPECT_EQ(closes, 3u);
}

TEST(GalleryPage, CardShowsWhenWhatSizeWhichRepeatAndAnUnseenShutter) {
  GalleryCard first = Card(3, "motion-photo", 0, 12, false);
  // Differs from the name `Card` makes, so the link text below must come from the card that
  // `repeatOf` points to.
  first.file = "PXL_3.MP.jpg";
  GalleryCard repeat = Card(9, "motion-photo", 0, 12, true);
  repeat.found = "scan";
  repeat.captureDate = "2027-01-02 09:30:00.250";
  repeat.clipSize = "1920x1080";
  repeat.size = "640x360";
  repeat.clipScore = 66.666f;
  repeat.repeat = true;
  repeat.repeatOf = 3;
  // Set against a true `bestIsShutter`: the unseen shutter must win, so neither picture of this
  // card may be marked as kept.
  repeat.shutterInWindow = false;
  repeat.warnings = {"the XMP is not well-formed; video found by scan"};
  GalleryCard lost = Card(10, "pair", 0, 12, false);
  lost.repeat = true;
  lost.repeatOf = 1;  // a photo without a card (its analyzer's earlier photo failed to decode since)
  const std::string page = BuildGallery("run", {first, repeat, lost}, {});
  const std::string card = Between(page, "<section class=\"card\" id=\"photo-9\">", "</section>");
  EXPECT_NE(card.find("<p class=\"meta\">motion-photo (video by scan) &middot; taken 2027-01-02 09:30:00.250 "
                      "&middot; clip 1920x1080, analysed at 640x360 &middot;"),
            std::string::npos)
      << card;
  EXPECT_NE(card.find("<tr><th>clip score</th><td>66.67</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<td>yes: <a href=\"#photo-3\">#3 PXL_3.MP.jpg</a></td>"), std::string::npos);
  // The library never had the shutter frame: said in words, and the frame is not marked as kept.
  EXPECT_NE(card.find("<p class=\"warn\">The shutter's frame is not among the frames the library kept"),
            std::string::npos);
  EXPECT_NE(card.find("<p class=\"warn\">the XMP is not well-formed; video found by scan</p>"),
            std::string::npos);
  EXPECT_NE(card.find("<div class=\"pic unseen\">no frame</div><figcaption>clip at the shutter (unseen)"),
            std::string::npos);
  EXPECT_EQ(card.find("pic kept"), std::string::npos);
  // The other two cards leave `shutterInWindow` at its default, which must not count as unseen.
  EXPECT_NE(page.find("<tr><th>shutter frame unseen by the library</th><td>1</td></tr>"), std::string::npos);
  const std::string other = Between(page, "<section class=\"card\" id=\"photo-10\">", "</section>");
  // Photo 1 has no card on this page, so it is named in plain text; a link would lead nowhere.
  EXPECT_NE(other.find("<td>yes: photo #1</td>"), std::string::npos);
  EXPECT_EQ(page.find("id=\"problems\""), std::string::npos) << "no section without such files";
}

TEST(GalleryPage, SkippedAndFaultyFilesFaultyFirstWithNamesAsBytes) {
  // Neither group is in alphabetical order, so the expected table shows that files keep their
  // given order within faulty and within skipped. The lone byte `\xe9` is not valid UTF-8 and must
  // become U+FFFD, the bytes `ef bf bd`, with the dot after it kept.
  const std::vector<vimoratag_tool::GalleryProblem> problems = {
      {"notes.txt", "not a moving photo", false},
      {"caf\xe9.MP.jpg", "the video's bytes lie outside the file", true},
      {"empty.jpg", "empty file", false},
      {"PXL_Z.MP.jpg", "no MotionPhoto item after the still", true},
  };
  const std::string page = BuildGallery("run", {}, problems);
  EXPECT_EQ(Between(page, "<section id=\"problems\">", "</section>"),
            "<section id=\"problems\"><h2>Skipped and faulty files</h2><table>"
            "<tr><th>file</th><th></th><th>why</th></tr>"
            "<tr><td>caf\xef\xbf\xbd.MP.jpg</td><td><span class=\"failed\">faulty</span></td>"
            "<td>the video's bytes lie outside the file</td></tr>"
            "<tr><td>PXL_Z.MP.jpg</td><td><span class=\"failed\">faulty</span></td>"
            "<td>no MotionPhoto item after the still</td></tr>"
            "<tr><td>notes.txt</td><td>skipped</td><td>not a moving photo</td></tr>"
            "<tr><td>empty.jpg</td><td>skipped</td><td>empty file</td></tr></table></section>");
  // The counts become a link once the problems section exists to receive it; with no such files
  // they are plain text.
  EXPECT_NE(
      page.find("<tr><th>files not tagged</th><td><a href=\"#problems\">2 skipped, 2 faulty</a></td></tr>"),
      std::string::npos);
}

TEST(GalleryPage, PicturesFitTheirBox) {
  struct Case {
    uint32_t w, h;
    int32_t width;
  } cases[] = {{1920, 1080, 200}, {1080, 1920, 112}, {200, 200, 200},
               {100, 50, 200},    {1, 100000, 1},    {0, 0, 200}};
  for (const Case& c : cases)
    EXPECT_EQ(vimoratag_tool::GalleryThumbnailWidth(c.w, c.h), c.width) << c.w << "x" << c.h;
  Thumbnail tall;
  tall.width = 120;
  tall.height = 400;
  // One value everywhere, so scaling by averaging or by picking pixels gives the same bytes, and
  // the comparison below also checks the buffer's length. The height sets the scale: 200 / 400
  // halves 120 to 60.
  tall.rgb.assign(120 * 400 * 3, 7);
  const Thumbnail fitted = vimoratag_tool::FitThumbnail(tall, 200, 200);
  EXPECT_EQ(fitted.width, 60);
  EXPECT_EQ(fitted.height, 200);
  EXPECT_EQ(fitted.rgb, std::vector<uint8_t>(60 * 200 * 3, 7));
  // Already as tall as the box, so a second fitting must leave the width alone.
  const Thumbnail small = vimoratag_tool::FitThumbnail(fitted, 200, 200);
  EXPECT_EQ(small.width, 60);
}

}  // namespace
