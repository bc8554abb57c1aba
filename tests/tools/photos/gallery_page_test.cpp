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

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return "";
  const size_t b = text.find(to, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b + to.size() - a);
}

TEST(GalleryPage, SummaryCountsFormatsScenesAndKeptShutters) {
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
            "<tr><th>formats</th><td>motion-photo &times; 3<br>pair &times; 1<br>trailer &times; 1</td></tr>"
            "<tr><th>scenes</th><td>11 Cat &times; 1<br>12 Dog &times; 2<br>"
            "18 ChineseBuilding / OldBuildings &times; 1</td></tr>"
            "<tr><th>best frame is the shutter frame</th><td>1 of 4 tagged photos (25%)</td></tr>"
            "</table></section>");
  const std::string empty = BuildGallery("none", {}, {});
  EXPECT_NE(empty.find("<tr><th>photos</th><td>0</td></tr>"), std::string::npos);
  EXPECT_NE(empty.find("<td>0 of 0 tagged photos</td>"), std::string::npos);
  EXPECT_EQ(empty.find("<section class=\"card\""), std::string::npos);
}

TEST(GalleryPage, CardShowsTheTagAndWhyAPictureIsMissing) {
  GalleryCard kept = Card(7, "pair", 0, 12, true);
  kept.repeat = true;
  kept.shutterFrame = 22;
  kept.bestFrame = 22;
  kept.bestTime = 1500;
  kept.clipScore = 0.8125f;
  kept.themeScene = 99999;
  const std::string page = BuildGallery("run", {kept, Card(8, "trailer", -3, 11, false)}, {});
  const std::string card = Between(page, "<section class=\"card\" id=\"photo-7\">", "</section>");
  ASSERT_NE(card, "");
  EXPECT_NE(card.find("<h3>#7 MVIMG_7.jpg</h3>"), std::string::npos);
  EXPECT_NE(card.find("pair &middot; 1080x1920 &middot; 45 frames &middot; shutter at 1500 ms (xmp)"),
            std::string::npos);
  const std::string stillError = vimoratag_tool::StillDecodersBuiltIn() ? "cannot open the still's file"
                                                                        : vimoratag_tool::StillsNotBuiltIn();
  EXPECT_NE(card.find("still not decoded: " + stillError), std::string::npos) << card;
  EXPECT_NE(card.find("clip at the shutter<br>frame 22 at 1500 ms"), std::string::npos);
  EXPECT_NE(card.find("library's best frame<br>frame 22 at 1500 ms"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>clip score</th><td>0.8125</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>clip scene</th><td>12 Dog</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>theme</th><td>99999 (no name)</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<tr><th>repeats an earlier clip</th><td>yes</td></tr>"), std::string::npos);
  EXPECT_NE(card.find("<td><span class=\"yes\">yes</span></td>"), std::string::npos);

  const std::string failed = Between(page, "<section class=\"card\" id=\"photo-8\">", "</section>");
  EXPECT_NE(failed.find("failed, ret -3"), std::string::npos);
  EXPECT_EQ(failed.find("clip score"), std::string::npos);
  EXPECT_NE(failed.find("library's best frame<br>frame unknown</figcaption>"), std::string::npos)
      << "no frame number when unknown";
}

TEST(GalleryPage, ThumbnailsBecomeImagesOrSayWhyNot) {
  GalleryCard c = Card(0, "pair", 0, 12, true);
  c.shutter.width = 2;
  c.shutter.height = 1;
  c.shutter.rgb = {255, 0, 0, 0, 0, 255};
  const std::string page = BuildGallery("run", {c}, {});
#ifdef VIMORATAG_HAVE_PNG
  EXPECT_NE(page.find("<img alt=\"clip at the shutter\" src=\"data:image/png;base64,"), std::string::npos);
  EXPECT_NE(page.find("class=\"kept\""), std::string::npos);
#else
  EXPECT_NE(page.find("no image (this build has no PNG encoder)"), std::string::npos);
#endif
  EXPECT_NE(page.find("<div class=\"noimg kept\">no best frame</div>"), std::string::npos);
}

TEST(GalleryPage, NamesFromFilesAreText) {
  GalleryCard c = Card(0, "pair\"><b>", 0, 12, false);
  c.file = "<img src=x onerror=\"alert('1')\">&amp;.jpg";
  c.size = "<i>";
  c.stillSource = "</section>";
  c.stillFile = "/nonexistent/" + c.file;
  const std::string page = BuildGallery("<script>alert(1)</script> & \"co\"", {c}, {});
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;co&quot;</title>"),
            std::string::npos);
  EXPECT_NE(page.find("#0 &lt;img src=x onerror=&quot;alert('1')&quot;&gt;&amp;amp;.jpg</h3>"),
            std::string::npos);
  EXPECT_NE(page.find("pair&quot;&gt;&lt;b&gt; &middot; &lt;i&gt;"), std::string::npos);
  // One card closes once: the hostile "</section>" stays text.
  size_t closes = 0;
  for (size_t at = page.find("</section>"); at != std::string::npos; at = page.find("</section>", at + 1))
    ++closes;
  EXPECT_EQ(closes, 2u);
}

}  // namespace
