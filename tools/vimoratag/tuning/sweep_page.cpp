#include "tools/vimoratag/tuning/sweep_page.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/report/chart_library.h"
#include "tools/vimoratag/report/report_page.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// The data for the page's script: the keys, the metric names and, per
// variant in rank order, its number, values and metrics.
std::string PageData(const SweepPlan& plan, const std::vector<Summary>& summaries,
                     const std::vector<size_t>& ranked) {
  Json data;
  data["keys"] = plan.keys;
  data["metrics"] = MetricNames();
  data["variants"] = Json::array();
  for (size_t v : ranked) {
    Json metrics = Json::array();
    for (const std::string& name : MetricNames()) {
      const std::optional<double> value = Metric(summaries[v], name);
      metrics.push_back(value ? Json(*value) : Json(nullptr));
    }
    data["variants"].push_back({{"variant", v + 1}, {"values", plan.variants[v]}, {"metrics", metrics}});
  }
  std::string text = data.dump();
  // Inside a script element "</" would end it.
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3))
    text.replace(at, 2, "<\\/");
  return text;
}

const char kSweepScript[] = R"JS(
(function () {
  var d = window.sweepData, pending = 0;
  var grid = document.getElementById("charts");
  d.keys.forEach(function (key, k) {
    d.metrics.forEach(function (metric, m) {
      var rows = d.variants.map(function (v) { return [parseFloat(v.values[k]), v.metrics[m]]; })
        .filter(function (r) { return isFinite(r[0]); })
        .sort(function (a, b) { return a[0] - b[0]; });
      var box = document.createElement("div");
      box.className = "chart";
      box.setAttribute("data-key", key);
      box.setAttribute("data-metric", metric);
      grid.appendChild(box);
      if (!rows.length) { box.textContent = key + ": no numeric values"; return; }
      pending++;
      var g = new Dygraph(box, rows, {labels: [key, metric], xlabel: key, ylabel: metric, title: metric + " by " + key,
                                      drawPoints: true, pointSize: 4, strokeWidth: 0, legend: "follow", xRangePad: 12, yRangePad: 12});
      g.ready(function () { if (--pending === 0) document.body.setAttribute("data-charts", "drawn"); });
    });
  });
  if (pending === 0) document.body.setAttribute("data-charts", "drawn");
})();
)JS";

std::string Cell(const Json& value) { return value.is_null() ? "&ndash;" : Html(value.dump()); }

std::string RankedTable(const SweepPlan& plan, const std::vector<Summary>& summaries,
                        const std::vector<size_t>& ranked) {
  std::string html = "<table id=\"ranked\"><tr><th>rank</th><th>variant</th>";
  for (const std::string& key : plan.keys) html += "<th>" + Html(key) + "</th>";
  for (const std::string& name : MetricNames()) html += "<th>" + Html(name) + "</th>";
  html += "</tr>";
  for (size_t r = 0; r < ranked.size(); ++r) {
    const size_t v = ranked[r];
    html += "<tr><td>" + std::to_string(r + 1) + "</td><td>" + std::to_string(v + 1) + "</td>";
    for (const std::string& value : plan.variants[v]) html += "<td>" + Html(value) + "</td>";
    for (const std::string& name : MetricNames()) {
      const std::optional<double> value = Metric(summaries[v], name);
      html += "<td>" + Cell(value ? Json(*value) : Json(nullptr)) + "</td>";
    }
    html += "</tr>";
  }
  return html + "</table>";
}

}  // namespace

bool WriteSweepPage(const std::string& path, const SweepPlan& plan, const std::vector<Summary>& summaries,
                    const std::vector<size_t>& ranked, std::string& error) {
  std::string script, style;
  if (!ChartLibrary(script, style, error)) return false;
  std::string sessions;
  for (const PlanSession& s : plan.sessions) sessions += (sessions.empty() ? "" : ", ") + s.name;
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>vimoratag "
      "sweep</title>\n<style>" +
      style +
      "\nbody{font-family:sans-serif;margin:1.5em;color:#222}#charts{display:flex;flex-wrap:wrap;gap:16px}"
      ".chart{width:420px;height:260px}table{border-collapse:collapse;font-size:13px;margin-top:1em}"
      "th,td{padding:2px 8px;border-bottom:1px solid #ddd;text-align:right}</style></head><body>\n"
      "<h1>vimoratag sweep</h1>\n<p>" +
      std::to_string(plan.variants.size()) + " variants over " + std::to_string(plan.sessions.size()) +
      (plan.sessions.size() == 1 ? " session (" : " sessions (") + Html(sessions) + "), labels " +
      Html(plan.labelsName) +
      ". Each point is one variant.</p>\n<div id=\"charts\"></div>\n<h2>Ranked</h2>\n" +
      RankedTable(plan, summaries, ranked) + "\n<script>" + script +
      "</script>\n<script>window.sweepData=" + PageData(plan, summaries, ranked) + ";</script>\n<script>" +
      kSweepScript + "</script>\n</body></html>\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) error = "cannot write \"" + path + "\"";
  return static_cast<bool>(out);
}

}  // namespace vimoratag_tool
