#include "tools/vimoratag/report/label_mode.h"

#include <map>
#include <nlohmann/json.hpp>

#include "config/tables.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// Every clip scene id with its names, in id order.
Json SceneList() {
  std::map<int32_t, std::string> names;
  for (const auto& entry : QVVimoraTag::CLASS_ID_MAP) {
    std::string& text = names[entry.second];
    text += (text.empty() ? "" : " / ") + entry.first;
  }
  Json list = Json::array();
  for (const auto& n : names) list.push_back({n.first, n.second});
  return list;
}

std::string ScriptSafe(std::string text) {
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3))
    text.replace(at, 2, "<\\/");
  return text;
}

const char kLabelScript[] = R"JS(
(function () {
  var L = window.labelData, d = window.reportData, chart = window.reportChart;
  var mode = document.getElementById("label-mode"), save = document.getElementById("label-save");
  var cards = document.querySelectorAll("section.card");
  var state = L.requests.map(function () { return {best: null, scene: null, repeats: false, touched: false}; });
  var active = 0;
  function text() {
    var lines = [];
    state.forEach(function (s, i) {
      if (!s.touched) return;
      var r = L.requests[i], label = {session: L.session, line: r.line, id: r.id};
      if (s.best !== null) label.best = s.best;
      if (s.scene !== null) label.scene = s.scene;
      label.repeats = s.repeats;
      lines.push(JSON.stringify(label));
    });
    return lines;
  }
  function refresh() {
    var lines = text();
    if (save.href) URL.revokeObjectURL(save.href);
    save.href = URL.createObjectURL(new Blob([lines.map(function (l) { return l + "\n"; }).join("")],
                                             {type: "application/x-ndjson"}));
    save.textContent = "save " + lines.length + " label" + (lines.length === 1 ? "" : "s");
  }
  function setBest(i, frame) {
    state[i].best = frame;
    state[i].touched = true;
    active = i;
    cards[i].querySelector(".label-best").textContent = "best frame: " + frame;
    refresh();
  }
  var options = '<option value="">(not labelled)</option>' + L.scenes.map(function (s) {
    return '<option value="' + s[0] + '">' + s[0] + " " + s[1].replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</option>";
  }).join("");
  cards.forEach(function (card, i) {
    if (i >= state.length) return;
    var panel = document.createElement("div");
    panel.className = "label-panel";
    panel.innerHTML = '<span class="label-best">best frame: not labelled</span> <label>scene <select class="label-scene">' +
                      options + '</select></label> <label><input type="checkbox" class="label-repeats"> repeats</label>';
    card.appendChild(panel);
    card.addEventListener("click", function () { active = i; }, true);
    card.querySelectorAll("figure.frame[data-frame]").forEach(function (figure) {
      figure.addEventListener("click", function () { if (mode.checked) setBest(i, Number(figure.getAttribute("data-frame"))); });
    });
    panel.querySelector(".label-scene").addEventListener("change", function (e) {
      state[i].scene = e.target.value === "" ? null : Number(e.target.value);
      state[i].touched = true;
      refresh();
    });
    panel.querySelector(".label-repeats").addEventListener("change", function (e) {
      state[i].repeats = e.target.checked;
      state[i].touched = true;
      refresh();
    });
  });
  // A click on the timeline labels the nearest frame, for the request whose
  // window holds it, else for the request last worked on.
  function nearestRow(x) {
    var best = -1;
    d.rows.forEach(function (row, r) {
      if (L.frames[r] === null) return;
      if (best < 0 || Math.abs(row[0] - x) < Math.abs(d.rows[best][0] - x)) best = r;
    });
    return best;
  }
  chart.updateOptions({clickCallback: function (e, x) {
    if (!mode.checked) return;
    var r = nearestRow(x);
    if (r < 0) return;
    var i = active;
    L.requests.forEach(function (q, k) { if (d.timesKnown && q.start <= d.rows[r][0] && d.rows[r][0] <= q.end) i = k; });
    setBest(i, L.frames[r]);
  }});
  mode.addEventListener("change", function () { document.body.classList.toggle("labelling", mode.checked); });
  refresh();
})();
)JS";

}  // namespace

std::string LabelModeBar() {
  return "<p class=\"label-bar\"><label><input type=\"checkbox\" id=\"label-mode\"> labelling mode</label>"
         "<span class=\"label-help\"> &middot; click a thumbnail or the timeline to set a request's best "
         "frame, "
         "pick its scene, tick repeats, then </span><a id=\"label-save\" "
         "download=\"labels.jsonl\">save</a></p>\n";
}

std::string LabelModeStyle() {
  return ".label-panel,.label-help,#label-save{display:none}.labelling "
         ".label-panel{display:block;margin-top:6px;"
         "padding:4px;background:#fff7d6}.label-panel label{margin-left:1em}.labelling "
         ".label-help,.labelling #label-save{display:inline}"
         ".labelling figure.frame[data-frame]{cursor:pointer}";
}

std::string LabelModeScripts(const LabelSource& source, const Model& model) {
  Json data;
  data["session"] = source.session;
  data["requests"] = Json::array();
  for (size_t i = 0; i < model.cards.size(); ++i) {
    // Copies: the request record is packed, its fields cannot be bound by reference.
    const TagInputInfo request = model.cards[i].tag->request;
    const int32_t id = request.id;
    const int64_t start = request.startTimestamp;
    const int64_t end = request.endTimestamp;
    data["requests"].push_back({{"line", i < source.lines.size() ? source.lines[i] : 0},
                                {"id", id},
                                {"start", start},
                                {"end", end}});
  }
  data["frames"] = Json::array();
  for (const Row& row : model.rows) {
    const bool known = row.facts != nullptr && row.facts->timeKnown;
    data["frames"].push_back(known ? Json(row.facts->number) : Json(nullptr));
  }
  data["scenes"] = SceneList();
  return "<script>window.labelData=" + ScriptSafe(data.dump()) + ";</script>\n<script>" + kLabelScript +
         "</script>\n";
}

}  // namespace vimoratag_tool
