/*
 * Builds the sweep's page as one HTML string and writes it in a single go. WriteSweepPage fetches
 * the chart library, finds the base variant once and passes it to the grids, the ranked table and
 * the script's data, so they mark the same variant. The lists and tables are made here as markup,
 * while the charts are drawn in the browser by kSweepScript from the JSON that PageData produces.
 * Variants are indexed from 0 in the code and numbered from 1 wherever the reader or the script
 * sees them.
 */
#include "tools/vimoratag/tuning/sweep_page.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/report/chart_library.h"
#include "tools/vimoratag/report/report_page.h"
#include "tools/vimoratag/report/report_text.h"
#include "tools/vimoratag/tuning/ranking.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// Values are compared as the library reads them: "0.80" is BASE's "0.8".
bool SameValue(const std::string& a, const std::string& b) {
  // Equal text settles the matter for values that are not numbers, such as "true", which the
  // numeric comparison below would turn down.
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  // Both strings must be numbers to their last character: an end pointer still at the start means
  // no digits were read, and one short of the terminator means text was left over. So "1e1" equals
  // "10", but "5" does not equal "5ms".
  return endA != a.c_str() && *endA == '\0' && endB != b.c_str() && *endB == '\0' && x == y;
}

// The data for the page's script: the keys, the metric names, BASE's values
// and, per variant in rank order, its number, values and metrics.
std::string PageData(const SweepPage& p, const std::optional<size_t>& base) {
  // The script matches these arrays by position: values[k] and base[k] belong to keys[k], and
  // metrics[m] belongs to the name at metrics[m] of the top level. Changing the order of one means
  // changing the other.
  Json data;
  data["keys"] = p.plan.keys;
  data["metrics"] = MetricNames();
  // An unknown base value becomes null rather than being left out, which would shift the later
  // values onto the wrong keys. The script draws no base line for a key whose value is null.
  data["base"] = Json::array();
  for (const std::optional<std::string>& value : p.baseValues)
    data["base"].push_back(value ? Json(*value) : Json());
  // Counted from 1 like the "variant" field, because the script compares the two directly. Null
  // equals no variant number, so no point is then marked as the base.
  data["baseVariant"] = base ? Json(*base + 1) : Json(nullptr);
  data["variants"] = Json::array();
  for (size_t v : p.ranked) {
    Json metrics = Json::array();
    for (const std::string& name : MetricNames()) {
      const std::optional<double> value = Metric(p.summaries[v], name);
      // A metric without a value keeps its place as null, so the ones after it still line up with
      // their names.
      metrics.push_back(value ? Json(*value) : Json(nullptr));
    }
    data["variants"].push_back({{"variant", v + 1}, {"values", p.plan.variants[v]}, {"metrics", metrics}});
  }
  std::string text = data.dump();
  // Inside a script element "</" would end it.
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3))
    text.replace(at, 2, "<\\/");
  // In JSON "\/" is just another way to write "/", so the script reads back the same strings
  // although the text was changed.
  return text;
}

// One chart per key and metric. The variants that share the other keys'
// values make one line, and the lines are drawn side by side around each
// value, so variants with the same metric do not hide one another; with
// more combinations than a chart can tell apart, one series, jittered.
const char kSweepScript[] = R"JS(
(function () {
  var d = window.sweepData, pending = 0, maxLines = 8;
  var grid = document.getElementById("charts");
  var byNumber = d.variants.slice().sort(function (a, b) { return a.variant - b.variant; });
  function othersOf(v, k) {
    return d.keys.map(function (o, i) { return i === k ? null : o + "=" + v.values[i]; })
      .filter(function (t) { return t !== null; }).join(" ") || "variants";
  }
  d.keys.forEach(function (key, k) {
    var names = [], lineOf = {};
    byNumber.forEach(function (v) {
      var others = othersOf(v, k);
      if (!(others in lineOf)) { lineOf[others] = names.length; names.push(others); }
    });
    var jitter = names.length > maxLines;
    if (jitter) names = ["variants"];
    // The lines share at most a third of the gap between neighbouring values.
    var xs = byNumber.map(function (v) { return parseFloat(v.values[k]); }).filter(isFinite)
      .sort(function (a, b) { return a - b; });
    var gap = Infinity;
    for (var i = 1; i < xs.length; i++) if (xs[i] > xs[i - 1]) gap = Math.min(gap, xs[i] - xs[i - 1]);
    if (!isFinite(gap)) gap = xs.length && xs[0] !== 0 ? Math.abs(xs[0]) * 0.2 : 1;
    var step = gap / 3 / Math.max(names.length, 3), baseX = d.base[k] === null ? NaN : parseFloat(d.base[k]);
    d.metrics.forEach(function (metric, m) {
      var rows = [];
      byNumber.forEach(function (v) {
        var x = parseFloat(v.values[k]);
        if (!isFinite(x)) return;
        var line = jitter ? 0 : lineOf[othersOf(v, k)];
        // Jittered, the base stays on its value's line.
        var offset = jitter ? (v.variant === d.baseVariant ? 0 : ((v.variant % 7) - 3) * step)
                            : (line - (names.length - 1) / 2) * step;
        var row = [x + offset];
        for (var i = 0; i <= names.length; i++) row.push(null);
        row[1 + line] = v.metrics[m];
        if (v.variant === d.baseVariant) row[1 + names.length] = v.metrics[m];
        rows.push(row);
      });
      rows.sort(function (a, b) { return a[0] - b[0]; });
      var box = document.createElement("div");
      box.className = "chart";
      box.setAttribute("data-key", key);
      box.setAttribute("data-metric", metric);
      box.setAttribute("data-lines", jitter ? "jitter" : String(names.length));
      grid.appendChild(box);
      if (!rows.length) { box.textContent = key + ": no numeric values"; return; }
      pending++;
      var series = {base: {strokeWidth: 0, pointSize: 7, color: "#d62728", drawPoints: true}};
      var g = new Dygraph(box, rows, {
        labels: [key].concat(names, ["base"]), xlabel: key, ylabel: metric, title: metric + " by " + key,
        drawPoints: true, pointSize: 4, strokeWidth: jitter || names.length < 2 ? 0 : 1,
        connectSeparatedPoints: true, legend: "follow", xRangePad: 16, yRangePad: 12, series: series,
        underlayCallback: function (ctx, area, graph) {
          if (!isFinite(baseX)) return;
          var px = graph.toDomXCoord(baseX);
          ctx.save();
          ctx.strokeStyle = "#d62728";
          ctx.setLineDash([4, 3]);
          ctx.beginPath(); ctx.moveTo(px, area.y); ctx.lineTo(px, area.y + area.h); ctx.stroke();
          var label = "base " + d.base[k], w = ctx.measureText(label).width;
          ctx.fillStyle = "#d62728";
          ctx.fillText(label, px + 4 + w > area.x + area.w ? px - 4 - w : px + 4, area.y + 11);
          ctx.restore();
          box.setAttribute("data-base-marked", "yes");
        }
      });
      g.ready(function () { if (--pending === 0) document.body.setAttribute("data-charts", "drawn"); });
    });
  });
  if (pending === 0) document.body.setAttribute("data-charts", "drawn");
})();
)JS";

// An empty list of effects gives a paragraph of explanation in place of the list. Both carry the
// id "effects", so the page has that element either way.
std::string EffectsList(const SweepPage& p) {
  if (p.effects.empty()) {
    return "<p id=\"effects\">What each key changed is not measured: the variants are not every "
           "combination of their keys' values (a --random draw).</p>";
  }
  std::string html = "<ul id=\"effects\">";
  for (const KeyEffect& e : p.effects) {
    // A key that changed no answers gets the class "nothing", which the page's style sheet shows
    // in bold red so that it stands out.
    html += std::string("<li class=\"") + (e.changed == 0 ? "nothing" : "changed") + "\">" +
            Html(DescribeKeyEffect(e, p.requests)) + "</li>";
  }
  return html + "</ul>";
}

// Values in numeric order where they read as numbers, else as given.
std::vector<std::string> AxisValues(const SweepPlan& plan, size_t k) {
  // Duplicates are dropped by their text, not by their number: "0.8" and "0.80" would give two
  // entries. PairGrids looks its cells up by the same text, so an entry here matches the variant
  // it came from.
  std::vector<std::string> values;
  for (const Variant& v : plan.variants) {
    if (std::find(values.begin(), values.end(), v[k]) == values.end()) values.push_back(v[k]);
  }
  // strtod gives 0 for text that is not a number, so such values compare as equal, and the stable
  // sort leaves them in the order the plan has them.
  std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
    return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
  });
  return values;
}

// Red for the worst value of the metric in the sweep, green for the best.
std::string CellColour(double value, double lo, double hi, bool higherIsBetter) {
  // Places the value between the sweep's lowest and highest as 0 to 1. When the two are the same
  // there is no range to divide by, and the cell takes the middle colour.
  double t = hi > lo ? (value - lo) / (hi - lo) : 0.5;
  // From here 1 is the best end whichever way the metric runs. With a range of 0.5 to 0.9, the
  // value 0.6 gives 0.25, and 0.75 when lower is better.
  if (!higherIsBetter) t = 1.0 - t;
  char colour[48];
  // The hue runs from 0 (red) to 120 (green), so 0.75 gives "hsl(90,65%,78%)".
  std::snprintf(colour, sizeof colour, "hsl(%.0f,65%%,78%%)", t * 120.0);
  return colour;
}

// For two keys: one table per metric, a row per value of the first key, a
// column per value of the second, each cell coloured by the metric.
std::string PairGrids(const SweepPage& p, const std::optional<size_t>& base) {
  // A table has two axes, so for another number of keys the section is left out, heading included.
  // The code below indexes keys 0 and 1 and relies on this check.
  if (p.plan.keys.size() != 2) return "";
  const std::vector<std::string> rows = AxisValues(p.plan, 0), cols = AxisValues(p.plan, 1);
  // Maps a pair of value texts to its variant's index. emplace keeps the entry already there, so
  // if two variants share a pair, the first one fills the cell.
  std::map<std::pair<std::string, std::string>, size_t> cell;
  for (size_t v = 0; v < p.plan.variants.size(); ++v)
    cell.emplace(std::make_pair(p.plan.variants[v][0], p.plan.variants[v][1]), v);
  std::string html = "<h2>Every pair of values</h2>\n<div id=\"grids\">";
  for (const std::string& name : MetricNames()) {
    // The range is taken per metric over the summaries of the whole sweep. Both stay unset if no
    // variant has the metric; a cell reads them only when its own value is present, and that value
    // has then been counted in the range.
    std::optional<double> lo, hi;
    for (const Summary& s : p.summaries) {
      const std::optional<double> value = Metric(s, name);
      if (!value) continue;
      lo = lo ? std::min(*lo, *value) : *value;
      hi = hi ? std::max(*hi, *value) : *value;
    }
    html += "<table class=\"grid\" data-metric=\"" + Html(name) + "\"><caption>" + Html(name) +
            "</caption><tr><th>" + Html(p.plan.keys[0]) + " \\ " + Html(p.plan.keys[1]) + "</th>";
    for (const std::string& c : cols) html += "<th>" + Html(c) + "</th>";
    html += "</tr>";
    for (const std::string& r : rows) {
      html += "<tr><th>" + Html(r) + "</th>";
      for (const std::string& c : cols) {
        // A pair that no variant holds, as can happen in a random draw, gets a dash. That is
        // different from a variant whose metric has no value, which shows "null" without a colour.
        const auto it = cell.find({r, c});
        if (it == cell.end()) {
          html += "<td class=\"empty\">&ndash;</td>";
          continue;
        }
        const std::optional<double> value = Metric(p.summaries[it->second], name);
        const bool isBase = base && *base == it->second;
        char text[32];
        // The 0.0 only gives the format something to print: without a value the cell shows "null"
        // instead of this text. The cell is rounded to three significant digits, and its title
        // carries the MetricCell text.
        std::snprintf(text, sizeof text, "%.3g", value ? *value : 0.0);
        html += std::string("<td") + (isBase ? " class=\"base\"" : "") + " title=\"variant " +
                std::to_string(it->second + 1) + ": " + Html(MetricCell(p.summaries[it->second], name)) +
                "\"" +
                (value ? " style=\"background:" + CellColour(*value, *lo, *hi, HigherIsBetter(name)) + "\""
                       : "") +
                ">" + (value ? std::string(text) : "null") + "</td>";
      }
      html += "</tr>";
    }
    html += "</table>";
  }
  return html + "</div>";
}

// Rows follow p.ranked, while values and summaries are looked up by variant index. With ranked[0]
// equal to 4, the first row reads rank 1, variant 5. The first rank key decides the "vs leader"
// column, so rankKeys must not be empty.
std::string RankedTable(const SweepPage& p, const std::optional<size_t>& base) {
  // One mark per rank, not per variant: it is read with r below, where the other columns use v.
  const std::vector<std::string> marks = LeaderOverlap(p.summaries, p.ranked, p.rankKeys.front());
  std::string html = "<table id=\"ranked\"><tr><th>rank</th><th>variant</th><th>vs leader</th>";
  for (const std::string& key : p.plan.keys) html += "<th>" + Html(key) + "</th>";
  for (const std::string& name : MetricNames()) html += "<th>" + Html(name) + "</th>";
  html += "</tr>";
  for (size_t r = 0; r < p.ranked.size(); ++r) {
    const size_t v = p.ranked[r];
    const bool isBase = base && *base == v;
    html += std::string("<tr") + (isBase ? " class=\"base\"" : "") + "><td>" + std::to_string(r + 1) +
            "</td><td>" + std::to_string(v + 1) + (isBase ? " (base)" : "") + "</td><td>" + Html(marks[r]) +
            "</td>";
    for (const std::string& value : p.plan.variants[v]) html += "<td>" + Html(value) + "</td>";
    for (const std::string& name : MetricNames())
      html += "<td>" + Html(MetricCell(p.summaries[v], name)) + "</td>";
    html += "</tr>";
  }
  html += "</table>";
  // The note explains intervals and overlaps, so it appears only if the first rank key has an
  // interval.
  if (HasInterval(p.rankKeys.front())) {
    html +=
        "<p>Rates are shown with their 95&nbsp;% Wilson interval. \"overlaps\": the variant's interval of " +
        Html(p.rankKeys.front()) + " overlaps the leader's, so the two are not shown to differ.</p>";
  }
  return html;
}

}  // namespace

// Variants are tried in plan order and the first match is returned, so of two that read alike,
// such as "0.8" and "0.80", the earlier one is the base.
std::optional<size_t> BaseVariant(const SweepPlan& plan,
                                  const std::vector<std::optional<std::string>>& base) {
  // The base values are matched to keys by index, which makes sense only when there is one entry
  // per key.
  if (base.size() != plan.keys.size()) return std::nullopt;
  for (size_t v = 0; v < plan.variants.size(); ++v) {
    bool same = plan.variants[v].size() == base.size();
    // A key whose base value is unknown rules the variant out, because it cannot be shown to be
    // the same. The loop stops at the first difference.
    for (size_t k = 0; same && k < base.size(); ++k)
      same = base[k] && SameValue(plan.variants[v][k], *base[k]);
    if (same) return v;
  }
  return std::nullopt;
}

bool WriteSweepPage(const std::string& path, const SweepPage& p, std::string& error) {
  std::string script, style;
  // Done before the output is opened, so a missing chart library leaves an earlier page at this
  // path as it was.
  if (!ChartLibrary(script, style, error)) return false;
  const std::optional<size_t> base = BaseVariant(p.plan, p.baseValues);
  std::string sessions;
  for (const PlanSession& s : p.plan.sessions) sessions += (sessions.empty() ? "" : ", ") + s.name;
  // The order of the parts matters. The "charts" element has to exist before kSweepScript looks it
  // up, and the library and window.sweepData have to be in place before it runs, so the scripts
  // come last, with the drawing script at the end. The library's script and style go in as they
  // are; the names that come from the plan pass through Html.
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vimoratag "
      "sweep</title>\n<style>" +
      style +
      "\nbody{font-family:sans-serif;margin:1.5em;color:#222}#charts{display:flex;flex-wrap:wrap;gap:16px}"
      ".chart{width:420px;height:260px}table{border-collapse:collapse;font-size:13px;margin-top:1em}"
      "th,td{padding:2px 8px;border-bottom:1px solid #ddd;text-align:right}"
      "#effects .nothing{color:#b00;font-weight:bold}#grids{display:flex;flex-wrap:wrap;gap:16px}"
      ".grid td{min-width:3em;text-align:center}.grid caption{font-weight:bold}"
      ".grid td.base,tr.base td{outline:2px solid #d62728;outline-offset:-2px}</style></head><body>\n"
      "<h1>vimoratag sweep</h1>\n<p>" +
      std::to_string(p.plan.variants.size()) + " variants over " + std::to_string(p.plan.sessions.size()) +
      (p.plan.sessions.size() == 1 ? " session (" : " sessions (") + Html(sessions) + "), " +
      std::to_string(p.requests) + " labelled requests, labels " + Html(p.plan.labelsName) +
      ". Each point is one variant; the variants that share the other keys' values make one line, drawn "
      "side by side around each value; the base configuration is the dashed line" +
      (base ? " and the large red point (variant " + std::to_string(*base + 1) + ")" : "") +
      ".</p>\n<h2>What each key changed</h2>\n" + EffectsList(p) + "\n<div id=\"charts\"></div>\n" +
      PairGrids(p, base) + "\n<h2>Ranked by " + Html(JoinRankKeys(p.rankKeys)) + "</h2>\n" +
      RankedTable(p, base) + "\n<script>" + script +
      "</script>\n<script>window.sweepData=" + PageData(p, base) + ";</script>\n<script>" + kSweepScript +
      "</script>\n</body></html>\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << page;
  // Closed before the test below, so that an error in the final flush is also reported.
  out.close();
  if (!out) error = "cannot write \"" + path + "\"";
  return static_cast<bool>(out);
}

}  // namespace vimoratag_tool
