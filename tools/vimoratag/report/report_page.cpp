// The report page: a timeline of the per-frame values, a card per tag
// request and a summary, built from the parsed log lines of one run.
#include "tools/vimoratag/report/report_page.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/report/label_mode.h"
#include "tools/vimoratag/report/report_model.h"

namespace vimoratag_tool {

namespace {}  // namespace

// Entities go straight to the output and are not scanned again, so a<b&c becomes a&lt;b&amp;c.
// Text passed through twice would show its entities literally, so escape once, where the text
// enters the page.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// A NaN or infinity has no literal that the chart's data array could hold; null leaves a gap in
// the line there. The cards use the same function, so such a score reads "null" in them too.
std::string Num(float v) { return std::isfinite(v) ? FormatFloat(v) : "null"; }

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : " / ") + n;
  return text.empty() ? "(no name)" : text;
}

// The row's position stands in where no frame time is known. Callers first decide whether the
// whole run has usable times, because mixing times and positions on one axis would scatter the
// points.
double XOf(const Row& row, size_t index) {
  return row.facts != nullptr && row.facts->timeKnown ? static_cast<double>(row.facts->time)
                                                      : static_cast<double>(index);
}

// Writes one JavaScript array per row. The ten columns must stay in the order of `labels` in
// kPageScript, which names them by position. A refused third frame with no times and no output
// line gives [2,null,null,null,null,null,null,null,null,0].
std::string ChartData(const Model& m, bool timesKnown) {
  std::string data = "[";
  for (size_t i = 0; i < m.rows.size(); ++i) {
    const Row& r = m.rows[i];
    const CaptureFrame& f = *r.frame;
    const bool scored = f.hasScore && !f.refused;
    char x[32];
    // "%.0f" writes a large time in full digits, without an exponent; 32 characters hold any
    // 64-bit time.
    std::snprintf(x, sizeof x, "%.0f", timesKnown ? XOf(r, i) : static_cast<double>(i));
    // Score columns are null unless the frame was scored and not refused. The light level falls
    // back to the frame's output line, so it can go on where the scores have a gap. A jump repeats
    // the total in its own column, which draws a marker on the total line, and a refused frame is
    // a point at 0.
    data += std::string(i == 0 ? "" : ",") + "[" + x + "," + (scored ? Num(r.total) : "null") + "," +
            (scored ? Num(f.score.face) : "null") + "," + (scored ? Num(f.score.comp) : "null") + "," +
            (scored ? std::to_string(f.score.luxRes) : (f.hasOutput ? std::to_string(f.luxRes) : "null")) +
            "," + (scored ? std::to_string(f.score.moveFast) : "null") + "," +
            (scored ? std::to_string(f.score.transType) : "null") + "," +
            (scored ? std::to_string(f.score.personCnt) : "null") + "," + (r.jump ? Num(r.total) : "null") +
            "," + (f.refused ? "0" : "null") + "]";
  }
  return data + "]";
}

// Without a known time the number is just the default 0, so the position counted from 1 is shown
// instead: row 0 becomes "frame #1".
std::string FrameName(const Row& row, size_t index) {
  if (row.facts != nullptr && row.facts->timeKnown) {
    return "frame " + std::to_string(row.facts->number) + " at " + std::to_string(row.facts->time);
  }
  return "frame #" + std::to_string(index + 1);
}

// One figure of a card. A negative row index means that no frame was found and gives a placeholder
// of the same layout. `label` goes into the page unescaped; the callers here pass fixed text.
std::string Picture(const Model& m, int r, const char* label) {
  if (r < 0)
    return "<figure class=\"frame\"><div class=\"noimg\">no frame</div><figcaption>" + std::string(label) +
           "</figcaption></figure>";
  const Row& row = m.rows[static_cast<size_t>(r)];
  // An empty address, from missing facts or a frame without a thumbnail, leads to the "no image"
  // box below.
  const std::string uri = row.facts != nullptr ? PngDataUri(row.facts->thumbnail) : "";
  std::string img =
      uri.empty() ? "<div class=\"noimg\">no image</div>" : "<img alt=\"thumbnail\" src=\"" + uri + "\">";
  // The frame number, for the labelling mode's click.
  const std::string frame = row.facts != nullptr && row.facts->timeKnown
                                ? " data-frame=\"" + std::to_string(row.facts->number) + "\""
                                : "";
  return "<figure class=\"frame\"" + frame + ">" + img + "<figcaption>" + label + "<br>" +
         Html(FrameName(row, static_cast<size_t>(r))) + "<br>total " + Num(row.total) +
         "</figcaption></figure>";
}

// Builds one request's card. The id "request-N" counts from 1, as do the "B" marks on the chart,
// so card and mark can be matched. A failed tag ends early with its reason, and that return has to
// close the section itself.
std::string CardHtml(const Model& m, const Card& c, size_t index) {
  const CaptureTag& t = *c.tag;
  std::string html = "<section class=\"card\" id=\"request-" + std::to_string(index + 1) + "\"><h3>Request " +
                     std::to_string(index + 1);
  if (t.hasRequest) html += " &middot; id " + std::to_string(t.request.id);
  html += "</h3><p class=\"window\">";
  if (t.hasRequest) {
    html += "window " + std::to_string(t.request.startTimestamp) + " .. " +
            std::to_string(t.request.endTimestamp) + ", capture at " +
            std::to_string(t.request.captureTimestamp) + ", " + std::to_string(c.windowFrames) +
            " queued frames";
  } else {
    html += "window not in the capture (no request line)";
  }
  html += "</p>";
  // SummaryHtml counts failures by the same test; change both together, or the summary's count and
  // the red cards will disagree.
  if (t.failed || !t.hasSummary) {
    return html +
           "<p class=\"failed\">failed: " + Html(t.failure.empty() ? "no tag summary line" : t.failure) +
           "</p></section>";
  }
  const SummaryLine& s = t.summary;
  html += "<div class=\"frames\">" + Picture(m, c.best, "best frame");
  for (size_t i = 0; i < c.alternatives.size(); ++i) {
    // BuildModel keeps at most two alternatives, so two labels are enough.
    html += Picture(m, c.alternatives[i], i == 0 ? "alternative 1" : "alternative 2");
  }
  html += "</div><table>";
  html += "<tr><th>clip score</th><td>" + Num(s.score) + "</td></tr>";
  std::string repeat = "no";
  if (t.heatEscape) repeat = "heat escape: the previous result repeated";
  // A repeat found by similarity replaces the heat escape text. The clip id is added only when the
  // history held the matching clip; otherwise repeatOf is still -1 and the cell says a plain
  // "yes".
  if (c.repeat) repeat = c.repeatOf >= 0 ? "yes, of clip id " + std::to_string(c.repeatOf) : "yes";
  html += "<tr><th>repeats an earlier clip</th><td>" + Html(repeat) + "</td></tr>";
  std::string slices;
  for (const TransSlice& sl : s.slices) {
    slices += (slices.empty() ? "" : ", ") + std::to_string(sl.transFrameStartTime) + ".." +
              std::to_string(sl.transFrameEndTime) + " (type " + std::to_string(sl.transType) + ")";
  }
  html +=
      "<tr><th>transition slices</th><td>" + (slices.empty() ? std::string("none") : slices) + "</td></tr>";
  html += "<tr><th>clip scene</th><td>" + std::to_string(s.clip) + " " + Html(Names(ClassNamesOf(s.clip))) +
          "</td></tr>";
  html += "<tr><th>theme</th><td>" + std::to_string(s.theme) + " " + Html(Names(ThemeNamesOf(s.theme))) +
          "</td></tr>";
  if (t.hasBest) {
    const BestFrameLine& b = t.best;
    // More than one flag may be set; the first in the order action, person, capture decides the
    // text. The index is the logged one, counted among the window's frames outside the slices, not
    // a row number.
    html += "<tr><th>best frame chosen as</th><td>" +
            std::string(b.action    ? "jump frame"
                        : b.person  ? "person frame"
                        : b.capture ? "capture frame"
                                    : "highest total") +
            " (index " + std::to_string(b.index) + " outside the slices)</td></tr>";
  }
  return html + "</table></section>";
}

// Refusals are grouped by their reason and successful tags by their scene. The maps sort by text,
// not by count or number, so a scene "10 ..." is listed before "2 ...".
std::string SummaryHtml(const CaptureRun& run, const Model& m, const CallTimes& times) {
  int64_t refused = 0;
  std::map<std::string, int64_t> reasons;
  for (const CaptureFrame& f : run.frames) {
    if (!f.refused) continue;
    ++refused;
    ++reasons[f.refusal];
  }
  int64_t failed = 0;
  std::map<std::string, int64_t> scenes;
  for (const CaptureTag& t : run.tags) {
    if (t.failed || !t.hasSummary) {
      ++failed;
      continue;
    }
    ++scenes[std::to_string(t.summary.clip) + " " + Names(ClassNamesOf(t.summary.clip))];
  }
  std::string html = "<section id=\"summary\"><h2>Summary</h2><table>";
  html += "<tr><th>frames</th><td>" + std::to_string(run.frames.size()) + "</td></tr>";
  html += "<tr><th>refused frames</th><td>" + std::to_string(refused);
  for (const auto& r : reasons) html += "<br>" + std::to_string(r.second) + " &times; " + Html(r.first);
  html += "</td></tr><tr><th>tag requests</th><td>" + std::to_string(m.cards.size()) + " (" +
          std::to_string(failed) + " failed)</td></tr><tr><th>scenes chosen</th><td>";
  for (const auto& s : scenes) html += Html(s.first) + " &times; " + std::to_string(s.second) + "<br>";
  html += "</td></tr><tr><th>time per call</th><td>";
  // The averages divide only when there were calls; a function that was not called shows 0.000 ms
  // with a count of 0.
  if (times.measured) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Process %.3f ms (%lld calls), GetTag %.3f ms (%lld), Reset %.3f ms (%lld)",
                  times.process ? times.processMs / static_cast<double>(times.process) : 0.0,
                  static_cast<long long>(times.process),
                  times.getTag ? times.getTagMs / static_cast<double>(times.getTag) : 0.0,
                  static_cast<long long>(times.getTag),
                  times.reset ? times.resetMs / static_cast<double>(times.reset) : 0.0,
                  static_cast<long long>(times.reset));
    html += text;
  } else {
    html += "not measured (a capture holds no call times)";
  }
  return html + "</td></tr></table></section>";
}

// Draws the chart from window.reportData, so it must run after the chart library and the data
// script, and after the "chart" and "legend" elements exist. Windows are shaded in two alternating
// colours and at least one pixel wide, so that one with equal ends still shows. Annotations are
// set once the chart is ready; the data-chart and data-errors attributes on the body then tell
// that drawing finished and how many errors had been collected.
const char kPageScript[] = R"JS(
(function () {
  var d = window.reportData;
  var labels = ["x", "total", "face", "composition", "light level", "fast motion", "transition type",
                "persons", "jump", "refused"];
  var chart = new Dygraph(document.getElementById("chart"), d.rows, {
    labels: labels,
    xlabel: d.timesKnown ? "frame time" : "frame (no frame times in the capture)",
    ylabel: "score",
    y2label: "level, flag, type, count",
    connectSeparatedPoints: false,
    showRangeSelector: true,
    legend: "always",
    labelsDiv: document.getElementById("legend"),
    series: {
      "light level": {axis: "y2", stepPlot: true},
      "fast motion": {axis: "y2", stepPlot: true},
      "transition type": {axis: "y2", stepPlot: true},
      "persons": {axis: "y2", stepPlot: true},
      "jump": {drawPoints: true, pointSize: 6, strokeWidth: 0},
      "refused": {drawPoints: true, pointSize: 5, strokeWidth: 0}
    },
    axes: {y2: {valueRange: [0, 11], independentTicks: true}},
    underlayCallback: function (ctx, area, g) {
      d.windows.forEach(function (w, i) {
        var left = g.toDomXCoord(w[0]), right = g.toDomXCoord(w[1]);
        ctx.fillStyle = i % 2 ? "rgba(70,130,180,0.10)" : "rgba(46,139,87,0.12)";
        ctx.fillRect(left, area.y, Math.max(1, right - left), area.h);
      });
    }
  });
  window.reportChart = chart;
  chart.ready(function () {
    chart.setAnnotations(d.annotations);
    document.body.setAttribute("data-chart", "drawn");
    document.body.setAttribute("data-errors", String(window.reportErrors.length));
  });
})();
)JS";

// Collects errors before anything else runs, so a test can read them from the page.
const char kErrorScript[] = R"JS(
window.reportErrors = [];
window.addEventListener("error", function (e) { window.reportErrors.push(String(e.message)); });
(function () {
  var original = console.error;
  console.error = function () {
    window.reportErrors.push(Array.prototype.join.call(arguments, " "));
    original.apply(console, arguments);
  };
})();
)JS";

}  // namespace

// Puts the page together in the order its scripts need: the error collector in the head, then the
// elements, the chart library, the data, the drawing script and last the labelling scripts.
// `chartScript` and `chartStyle` are inserted unescaped, so neither may contain the closing tag of
// its own element. The title is plain text and is escaped here.
std::string BuildReport(const std::string& title, const CaptureRun& run, const std::vector<FrameFacts>& facts,
                        const CallTimes& times, const std::string& chartScript, const std::string& chartStyle,
                        const LabelSource* labels) {
  const Model m = BuildModel(run, facts);
  bool timesKnown = !m.rows.empty();
  // The chart needs its x values in order; frame times that go back (a new
  // stream) place the frames by their position instead.
  int64_t last = INT64_MIN;
  for (const Row& r : m.rows) {
    // One row without a time, or one time lower than the one before, switches the whole chart to
    // positions: times 100, 200, 150 are drawn at 0, 1, 2. Equal times are accepted.
    timesKnown = timesKnown && r.facts != nullptr && r.facts->timeKnown && r.facts->time >= last;
    if (r.facts != nullptr) last = r.facts->time;
  }
  std::string windows = "[";
  std::string annotations = "[";
  for (size_t i = 0; i < m.cards.size(); ++i) {
    const Card& c = m.cards[i];
    // A window is given in frame time, so it has no place on an axis of positions.
    if (timesKnown && c.tag->hasRequest) {
      // The string starts as "[", so a length above 1 means that an entry is already there and a
      // comma is due.
      windows += std::string(windows.size() > 1 ? "," : "") + "[" +
                 std::to_string(c.tag->request.startTimestamp) + "," +
                 std::to_string(c.tag->request.endTimestamp) + "]";
    }
    if (c.best >= 0) {
      char x[32];
      // Must format x just as ChartData does, because the chart attaches an annotation to the
      // point with the same x.
      std::snprintf(x, sizeof x, "%.0f",
                    timesKnown ? XOf(m.rows[static_cast<size_t>(c.best)], static_cast<size_t>(c.best))
                               : static_cast<double>(c.best));
      // The mark carries the request's number, not a count of marks: if request 2 has no best
      // frame, B1 is followed by B3.
      annotations += std::string(annotations.size() > 1 ? "," : "") + "{\"series\":\"total\",\"x\":" + x +
                     ",\"shortText\":\"B" + std::to_string(i + 1) + "\",\"text\":\"best frame of request " +
                     std::to_string(i + 1) + "\"}";
    }
  }
  windows += "]";
  annotations += "]";
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Html(title) +
      "</title>\n<script>" + kErrorScript + "</script>\n<style>" + chartStyle +
      "\nbody{font-family:sans-serif;margin:1.5em;color:#222}"
      "#chart{width:100%;height:380px}#legend{font-size:12px;min-height:2.5em}"
      ".cards{display:flex;flex-wrap:wrap;gap:12px}.card{border:1px solid #bbb;border-radius:6px;padding:8px "
      "12px;"
      "width:560px}.card h3{margin:4px 0}.frames{display:flex;gap:8px}.frame{margin:0;font-size:11px;"
      "text-align:center}.frame img,.noimg{width:160px;height:120px;object-fit:contain;background:#eee;"
      "display:block}.noimg{line-height:120px;color:#888}table{border-collapse:collapse;font-size:13px}"
      "th{text-align:left;padding:2px 8px 2px 0;vertical-align:top}.failed{color:#b00}" +
      (labels != nullptr ? LabelModeStyle() : std::string()) + "</style></head><body>\n<h1>" + Html(title) +
      "</h1>\n<p>Values from the library's own log lines: the score line per frame, the best-frame, "
      "similarity and tag summary lines per request. Shaded: the clip windows; B<i>n</i>: the best "
      "frame of request <i>n</i>. Drag to zoom, double-click to zoom out.</p>\n" +
      (labels != nullptr ? LabelModeBar() : std::string()) +
      "<div id=\"legend\"></div><div id=\"chart\"></div>\n" + SummaryHtml(run, m, times) +
      "\n<h2>Tag requests</h2><div class=\"cards\">";
  for (size_t i = 0; i < m.cards.size(); ++i) html += CardHtml(m, m.cards[i], i) + "\n";
  html += "</div>\n<script>" + chartScript + "</script>\n<script>window.reportData={\"timesKnown\":" +
          std::string(timesKnown ? "true" : "false") + ",\"rows\":" + ChartData(m, timesKnown) +
          ",\"windows\":" + windows + ",\"annotations\":" + annotations + "};</script>\n<script>" +
          kPageScript + "</script>\n" + (labels != nullptr ? LabelModeScripts(*labels, m) : std::string()) +
          "</body></html>\n";
  return html;
}

}  // namespace vimoratag_tool
