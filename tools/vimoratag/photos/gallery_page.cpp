// The gallery page: a summary of the run, then a card per photo with three
// pictures side by side, so a tuning engineer sees at a glance where the
// library's choice differs from the phone's shutter frame, then the files
// that were not tagged and why.
#include "tools/vimoratag/photos/gallery_page.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "tools/vimoratag/common/file_name.h"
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
    ".card{border:1px solid #bbb;border-radius:6px;padding:8px;width:630px;max-width:100%;"
    "box-sizing:border-box;background:#fff}"
    ".card h3{margin:4px 0;font-size:15px;overflow-wrap:anywhere}"
    ".meta{margin:2px 0 8px;font-size:12px;color:#555}"
    ".frames{display:flex;gap:6px;margin-bottom:6px}"
    ".frame{margin:0;flex:0 0 200px;min-width:0;font-size:11px;text-align:center}"
    ".pic{width:200px;height:200px;background:#e4e4e4;display:flex;align-items:center;"
    "justify-content:center;color:#777;padding:0 6px;box-sizing:border-box}"
    ".pic img{display:block;max-width:200px;max-height:200px}"
    ".kept{outline:3px solid #2e8b57;outline-offset:-3px}"
    ".unseen{outline:3px dashed #c60;outline-offset:-3px}"
    ".warn{margin:4px 0;padding:3px 6px;font-size:12px;background:#fff3e0;border-left:4px solid #c60}"
    ".failed{color:#b00}.yes{color:#2e8b57;font-weight:bold}"
    "#problems td,#problems th{padding:2px 12px 2px 0}";

// Scores to two decimals, as a person compares them.
std::string Score(float v) {
  if (!std::isfinite(v)) return "none";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

std::string Scene(int32_t id) { return std::to_string(id) + " " + Names(ClassNamesOf(id)); }

std::string Theme(int32_t id) { return std::to_string(id) + " " + Names(ThemeNamesOf(id)); }

// A file name from the disk, as text of the page.
std::string NameHtml(const std::string& name) { return Html(Utf8Lossy(name)); }

// The picture fitted to its box as an inlined JPEG (a PNG where this build
// has no JPEG encoder), or "" when there is no encoder at all.
std::string PictureUri(const Thumbnail& fitted) {
  const std::string jpeg = JpegDataUri(fitted, kGalleryJpegQuality);
  return jpeg.empty() ? PngDataUri(fitted) : jpeg;
}

// The picture, or why there is none, over its caption and a second line
// with the frame, so that the three captions of a card line up. `mark` is a
// class of the box ("kept", "unseen" or "").
std::string Figure(const Thumbnail& picture, const std::string& missing, const std::string& caption,
                   const std::string& detail, const std::string& mark) {
  const Thumbnail fitted = FitThumbnail(picture, kGalleryThumbnailWidth, kGalleryThumbnailHeight);
  const std::string uri = PictureUri(fitted);
  const std::string box = "<div class=\"pic" + (mark.empty() ? "" : " " + mark) + "\">";
  std::string body;
  if (!uri.empty()) {
    // The size is given so that the page lays out before any picture is decoded.
    body = box + "<img alt=\"" + Html(caption) + "\" width=\"" + std::to_string(fitted.width) +
           "\" height=\"" + std::to_string(fitted.height) + "\" loading=\"lazy\" decoding=\"async\" src=\"" +
           uri + "\"></div>";
  } else {
    const std::string why = picture.Empty() ? missing : "no image (this build has no image encoder)";
    body = box + Html(why) + "</div>";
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

using CardsById = std::map<int32_t, const GalleryCard*>;

// "yes: #3 NAME" linking to the earlier card, or what is known without it.
std::string RepeatText(const GalleryCard& c, const CardsById& byId) {
  if (!c.repeat) return "no";
  if (c.repeatOf < 0) return "yes (the earlier photo is not known)";
  const auto it = byId.find(c.repeatOf);
  const std::string id = std::to_string(c.repeatOf);
  if (it == byId.end()) return "yes: photo #" + id;
  return "yes: <a href=\"#photo-" + id + "\">#" + id + " " + NameHtml(it->second->file) + "</a>";
}

// The line under the name: how the photo was read and what the library got.
std::string MetaLine(const GalleryCard& c) {
  std::string meta = Html(c.format);
  if (!c.found.empty()) meta += " (video by " + Html(c.found) + ")";
  meta +=
      " &middot; taken " + (c.captureDate.empty() ? std::string("at an unknown time") : Html(c.captureDate));
  meta += " &middot; clip " + (c.clipSize.empty() ? std::string("size unknown") : Html(c.clipSize)) +
          ", analysed at " + Html(c.size);
  return meta + " &middot; " + std::to_string(c.frames) + " frames &middot; shutter at " +
         std::to_string(c.stillTime) + " ms (" + Html(c.stillSource) + ")";
}

std::string Warnings(const GalleryCard& c) {
  std::string html;
  if (!c.shutterInWindow) {
    html +=
        "<p class=\"warn\">The shutter's frame is not among the frames the library kept (its newest 120): "
        "the library never saw it, so its best frame is picked from later frames only.</p>";
  }
  for (const std::string& w : c.warnings) html += "<p class=\"warn\">" + Html(Utf8Lossy(w)) + "</p>";
  return html;
}

std::string CardHtml(const GalleryCard& c, const CardsById& byId) {
  std::string html = "<section class=\"card\" id=\"photo-" + std::to_string(c.id) + "\"><h3>#" +
                     std::to_string(c.id) + " " + NameHtml(c.file) + "</h3><p class=\"meta\">" + MetaLine(c) +
                     "</p>" + Warnings(c) + "<div class=\"frames\">";
  const StillThumbnail still = ReadStill(c.stillFile, c.stillBytes, kGalleryThumbnailWidth);
  const bool kept = c.ret == 0 && c.bestIsShutter && c.shutterInWindow;
  const std::string shutterMark = !c.shutterInWindow ? "unseen" : kept ? "kept" : "";
  html += Figure(still.picture, "still not decoded: " + still.error, "phone's still", "as the phone saved it",
                 "");
  html += Figure(c.shutter, "no frame",
                 c.shutterInWindow ? "clip at the shutter" : "clip at the shutter (unseen)",
                 FrameDetail(c.shutterFrame, c.stillTime), shutterMark);
  html += Figure(c.best, "no best frame", "library's best frame", FrameDetail(c.bestFrame, c.bestTime),
                 kept ? "kept" : "");
  html += "</div><table>";
  if (c.ret != 0) {
    return html +
           TableRow("library", "<span class=\"failed\">failed, ret " + std::to_string(c.ret) + "</span>") +
           "</table></section>";
  }
  html += TableRow("clip score", Score(c.clipScore));
  html += TableRow("clip scene", Html(Scene(c.clipScene)));
  html += TableRow("theme", Html(Theme(c.themeScene)));
  html += TableRow("repeats an earlier clip", RepeatText(c, byId));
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

std::string SummaryHtml(const std::vector<GalleryCard>& cards, const std::vector<GalleryProblem>& problems) {
  std::map<std::string, int64_t> formats;
  std::map<int32_t, int64_t> scenes;  // by number, so that scenes list in the library's order
  int64_t tagged = 0, kept = 0, unseen = 0;
  for (const GalleryCard& c : cards) {
    ++formats[c.format];
    unseen += c.shutterInWindow ? 0 : 1;
    if (c.ret != 0) continue;
    ++tagged;
    ++scenes[c.clipScene];
    kept += c.bestIsShutter ? 1 : 0;
  }
  const int64_t faulty =
      std::count_if(problems.begin(), problems.end(), [](const GalleryProblem& p) { return p.faulty; });
  std::vector<std::pair<std::string, int64_t>> sceneCounts;
  for (const auto& s : scenes) sceneCounts.emplace_back(Scene(s.first), s.second);
  std::string keptText = std::to_string(kept) + " of " + std::to_string(tagged) + " tagged photos";
  if (tagged > 0) keptText += " (" + std::to_string((kept * 100 + tagged / 2) / tagged) + "%)";
  std::string notTagged = std::to_string(static_cast<int64_t>(problems.size()) - faulty) + " skipped, " +
                          std::to_string(faulty) + " faulty";
  if (!problems.empty()) notTagged = "<a href=\"#problems\">" + notTagged + "</a>";
  return "<section id=\"summary\"><h2>Summary</h2><table>" +
         TableRow("photos", std::to_string(cards.size())) +
         TableRow("library failures", std::to_string(static_cast<int64_t>(cards.size()) - tagged)) +
         TableRow("files not tagged", notTagged) +
         TableRow("formats", Counts({formats.begin(), formats.end()})) +
         TableRow("scenes", Counts(sceneCounts)) + TableRow("best frame is the shutter frame", keptText) +
         TableRow("shutter frame unseen by the library", std::to_string(unseen)) + "</table></section>";
}

// Every file that was not tagged, faulty ones first (they are what needs a
// look), each group in the run's order.
std::string ProblemsHtml(const std::vector<GalleryProblem>& problems) {
  if (problems.empty()) return "";
  std::vector<const GalleryProblem*> order;
  for (const GalleryProblem& p : problems) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const GalleryProblem* a, const GalleryProblem* b) { return a->faulty && !b->faulty; });
  std::string html =
      "<section id=\"problems\"><h2>Skipped and faulty "
      "files</h2><table><tr><th>file</th><th></th><th>why</th></tr>";
  for (const GalleryProblem* p : order) {
    html += "<tr><td>" + NameHtml(p->file) + "</td><td>" +
            (p->faulty ? "<span class=\"failed\">faulty</span>" : std::string("skipped")) + "</td><td>" +
            Html(Utf8Lossy(p->reason)) + "</td></tr>";
  }
  return html + "</table></section>\n";
}

}  // namespace

int32_t GalleryThumbnailWidth(uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return kGalleryThumbnailWidth;
  const uint64_t width = uint64_t{w} * kGalleryThumbnailHeight / h;
  return static_cast<int32_t>(std::max<uint64_t>(1, std::min<uint64_t>(width, kGalleryThumbnailWidth)));
}

std::string BuildGallery(const std::string& title, const std::vector<GalleryCard>& cards,
                         const std::vector<GalleryProblem>& problems) {
  CardsById byId;
  for (const GalleryCard& c : cards) byId.emplace(c.id, &c);
  const std::string heading = Html(Utf8Lossy(title));
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + heading +
      "</title>\n<style>" + kStyle + "</style></head><body>\n<h1>" + heading +
      "</h1>\n<p>Each card: the phone's own still, the clip's frame at the shutter and the "
      "library's best frame; a green frame marks a best frame that is the shutter frame, an orange dashed "
      "one a shutter frame the library never saw.</p>\n" +
      SummaryHtml(cards, problems) + "\n<h2>Photos</h2><div class=\"cards\">\n";
  for (const GalleryCard& c : cards) html += CardHtml(c, byId) + "\n";
  return html + "</div>\n" + ProblemsHtml(problems) + "</body></html>\n";
}

}  // namespace vimoratag_tool
