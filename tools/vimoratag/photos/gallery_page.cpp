// The gallery page: a summary of the run, then a card per photo with three
// pictures side by side, so a tuning engineer sees at a glance where the
// library's choice differs from the phone's shutter frame.
#include "tools/vimoratag/photos/gallery_page.h"

#include <cmath>
#include <map>
#include <utility>

#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/photos/still_image.h"
#include "tools/vimoratag/report/report_text.h"

namespace vimoratag_tool {

namespace {

const char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222;background:#fafafa}"
    "h1{font-size:1.6em;overflow-wrap:anywhere}"
    "table{border-collapse:collapse;font-size:13px}th{text-align:left;padding:2px 10px 2px 0;"
    "vertical-align:top;white-space:nowrap}td{padding:2px 0;overflow-wrap:anywhere}"
    "#summary{margin-bottom:1.5em}"
    ".cards{display:flex;flex-wrap:wrap;gap:14px}"
    ".card{border:1px solid #bbb;border-radius:6px;padding:8px 12px;width:640px;max-width:100%;"
    "box-sizing:border-box;background:#fff}"
    ".card h3{margin:4px 0;font-size:15px;overflow-wrap:anywhere}"
    ".meta{margin:2px 0 8px;font-size:12px;color:#555}"
    ".frames{display:flex;gap:8px;margin-bottom:6px}"
    ".frame{margin:0;flex:1;min-width:0;font-size:11px;text-align:center}"
    ".frame img,.noimg{width:100%;height:200px;object-fit:contain;background:#e4e4e4;display:block}"
    ".noimg{display:flex;align-items:center;justify-content:center;color:#777;padding:0 6px;"
    "box-sizing:border-box}"
    ".kept{outline:3px solid #2e8b57;outline-offset:-3px}"
    ".failed{color:#b00}.yes{color:#2e8b57;font-weight:bold}";

std::string Score(float v) { return std::isfinite(v) ? FormatFloat(v) : "none"; }

std::string Scene(int32_t id) { return std::to_string(id) + " " + Names(ClassNamesOf(id)); }

std::string Theme(int32_t id) { return std::to_string(id) + " " + Names(ThemeNamesOf(id)); }

// The picture, or why there is none, over its caption and a second line
// with the frame, so that the three captions of a card line up.
std::string Figure(const Thumbnail& picture, const std::string& missing, const std::string& caption,
                   const std::string& detail, bool kept) {
  const std::string uri = PngDataUri(picture);
  std::string body;
  if (!uri.empty()) {
    body = "<img alt=\"" + Html(caption) + "\" src=\"" + uri + "\"" + (kept ? " class=\"kept\"" : "") + ">";
  } else {
    const std::string why = picture.Empty() ? missing : "no image (this build has no PNG encoder)";
    body = std::string("<div class=\"noimg") + (kept ? " kept" : "") + "\">" + Html(why) + "</div>";
  }
  return "<figure class=\"frame\">" + body + "<figcaption>" + Html(caption) + "<br>" + Html(detail) +
         "</figcaption></figure>";
}

std::string FrameDetail(int32_t frame, int64_t time) {
  if (frame < 0) return "frame unknown";
  return "frame " + std::to_string(frame) + " at " + std::to_string(time) + " ms";
}

std::string TableRow(const char* name, const std::string& value) {
  return std::string("<tr><th>") + name + "</th><td>" + value + "</td></tr>";
}

std::string CardHtml(const GalleryCard& c) {
  std::string html = "<section class=\"card\" id=\"photo-" + std::to_string(c.id) + "\"><h3>#" +
                     std::to_string(c.id) + " " + Html(c.file) + "</h3><p class=\"meta\">" + Html(c.format) +
                     " &middot; " + Html(c.size) + " &middot; " + std::to_string(c.frames) +
                     " frames &middot; shutter at " + std::to_string(c.stillTime) + " ms (" +
                     Html(c.stillSource) + ")</p><div class=\"frames\">";
  const StillThumbnail still = ReadStill(c.stillFile, c.stillBytes, kGalleryThumbnailWidth);
  const bool kept = c.ret == 0 && c.bestIsShutter;
  html += Figure(still.picture, "still not decoded: " + still.error, "phone's still", "as the phone saved it",
                 false);
  html +=
      Figure(c.shutter, "no frame", "clip at the shutter", FrameDetail(c.shutterFrame, c.stillTime), kept);
  html += Figure(c.best, "no best frame", "library's best frame", FrameDetail(c.bestFrame, c.bestTime), kept);
  html += "</div><table>";
  if (c.ret != 0) {
    return html +
           TableRow("library", "<span class=\"failed\">failed, ret " + std::to_string(c.ret) + "</span>") +
           "</table></section>";
  }
  html += TableRow("clip score", Score(c.clipScore));
  html += TableRow("clip scene", Html(Scene(c.clipScene)));
  html += TableRow("theme", Html(Theme(c.themeScene)));
  html += TableRow("repeats an earlier clip", c.repeat ? "yes" : "no");
  html += TableRow("best frame is the shutter frame",
                   c.bestIsShutter ? "<span class=\"yes\">yes</span>" : std::string("no"));
  return html + "</table></section>";
}

// "name &times; count" lines, in the order given.
std::string Counts(const std::vector<std::pair<std::string, int64_t>>& counts) {
  std::string html;
  for (const auto& c : counts) {
    html += (html.empty() ? "" : "<br>") + Html(c.first) + " &times; " + std::to_string(c.second);
  }
  return html.empty() ? "none" : html;
}

std::string SummaryHtml(const std::vector<GalleryCard>& cards) {
  std::map<std::string, int64_t> formats;
  std::map<int32_t, int64_t> scenes;  // by number, so that scenes list in the library's order
  int64_t tagged = 0, kept = 0;
  for (const GalleryCard& c : cards) {
    ++formats[c.format];
    if (c.ret != 0) continue;
    ++tagged;
    ++scenes[c.clipScene];
    kept += c.bestIsShutter ? 1 : 0;
  }
  std::vector<std::pair<std::string, int64_t>> sceneCounts;
  for (const auto& s : scenes) sceneCounts.emplace_back(Scene(s.first), s.second);
  std::string keptText = std::to_string(kept) + " of " + std::to_string(tagged) + " tagged photos";
  if (tagged > 0) keptText += " (" + std::to_string((kept * 100 + tagged / 2) / tagged) + "%)";
  return "<section id=\"summary\"><h2>Summary</h2><table>" +
         TableRow("photos", std::to_string(cards.size())) +
         TableRow("library failures", std::to_string(static_cast<int64_t>(cards.size()) - tagged)) +
         TableRow("formats", Counts({formats.begin(), formats.end()})) +
         TableRow("scenes", Counts(sceneCounts)) + TableRow("best frame is the shutter frame", keptText) +
         "</table></section>";
}

}  // namespace

std::string BuildGallery(const std::string& title, const std::vector<GalleryCard>& cards,
                         const std::vector<GalleryProblem>& /*problems*/) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Html(title) +
      "</title>\n<style>" + kStyle + "</style></head><body>\n<h1>" + Html(title) +
      "</h1>\n<p>Each card: the phone's own still, the clip's frame at the shutter and the "
      "library's best frame; a green frame marks a best frame that is the shutter frame.</p>\n" +
      SummaryHtml(cards) + "\n<h2>Photos</h2><div class=\"cards\">\n";
  for (const GalleryCard& c : cards) html += CardHtml(c) + "\n";
  return html + "</div>\n</body></html>\n";
}

}  // namespace vimoratag_tool
