/*
 * Produces the parts that let a report page double as a labelling tool: the control bar, its style
 * rules, and the data and script that run it. LabelModeScripts turns the report's model into one
 * JSON object and appends the script that reads it. The pieces are tied together by element ids,
 * class names and JSON keys written separately in the C++ strings and in the script, so renaming
 * one means changing the others. Model rows are the common index: strips, frame numbers and
 * pictures all refer to positions in them.
 */
#include "tools/vimoratag/report/label_mode.h"

#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "config/tables.h"
#include "tools/vimoratag/common/file_name.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// Every clip scene id with its names, in id order.
Json SceneList() {
  // Grouping by id in an ordered map gives one entry per scene, sorted by id, even where the table
  // holds several names for the same id. The script fills its scene selector in this order.
  std::map<int32_t, std::string> names;
  for (const auto& entry : QVVimoraTag::CLASS_ID_MAP) {
    std::string& text = names[entry.second];
    // Names that share an id are joined in the order the table yields them: A and B under one id
    // become "A / B". The first name gets no separator.
    text += (text.empty() ? "" : " / ") + entry.first;
  }
  Json list = Json::array();
  // Each entry becomes a two-element array, id first, which the script reads as s[0] and s[1].
  // These ids are also the only ones it accepts: a scene value from a loaded file or from the
  // browser's storage must be among them.
  for (const auto& n : names) list.push_back({n.first, n.second});
  return list;
}

// Makes JSON text fit for a script element. The HTML parser ends the element at the first closing
// script tag, even inside a string, so a session or scene name holding one would cut the data
// short. A backslash before the slash prevents that, and JavaScript reads the escaped slash as a
// plain one, so the values stay the same.
std::string ScriptSafe(std::string text) {
  // The search resumes 3 characters on, just behind the replacement, which is one longer than the
  // 2 characters it replaced. A match at 1 fills positions 1 to 3 and the search goes on at 4.
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3))
    text.replace(at, 2, "<\\/");
  return text;
}

std::string StripPictureUri(const Thumbnail& thumbnail) {
  // ScaleRgb gets the row length in bytes, 3 per pixel: a thumbnail 160 pixels wide has rows of
  // 480 bytes. StripPictures skips empty thumbnails before it calls this function.
  const Thumbnail small =
      ScaleRgb(thumbnail.rgb.data(), thumbnail.rgb.size(), static_cast<uint32_t>(thumbnail.width),
               static_cast<uint32_t>(thumbnail.height), static_cast<uint32_t>(thumbnail.width) * 3,
               kStripPictureWidth);
  // A JPEG of camera footage is about a fifth of the PNG's size, which is what
  // lets a long session's filmstrip stay in one page.
  const std::string jpeg = JpegDataUri(small, kStripPictureQuality);
  // An empty JPEG result falls back to PNG, which keeps the picture at the cost of more of the
  // budget. If that is empty too, the caller leaves the frame without a picture.
  return jpeg.empty() ? PngDataUri(small) : jpeg;
}

// The filmstrip's pictures by row: each frame of any request's window once,
// made from the report's thumbnail, until their text reaches the budget; the
// frames after that (and those without a picture) are null and show their
// number only, so that a long session still gives a page a browser opens.
Json StripPictures(const Model& model, size_t budget) {
  // One slot per model row, null from the start, so the script can look a picture up by row
  // position and rows that get none still have an entry. For a null entry it shows "no image" in
  // place of the picture.
  Json pictures = Json::array();
  for (size_t r = 0; r < model.rows.size(); ++r) pictures.push_back(nullptr);
  size_t used = 0;
  // Cards are taken in order, so when the budget is short the earlier requests' windows get their
  // pictures first. The budget counts the encoded picture text alone, not the rest of the JSON.
  for (const Card& card : model.cards) {
    for (const int r : card.window) {
      const FrameFacts* facts = model.rows[static_cast<size_t>(r)].facts;
      Json& picture = pictures[static_cast<size_t>(r)];
      // Windows can overlap, and a row filled by an earlier card is neither encoded nor charged
      // again: if two cards hold rows 1 to 3 and 3 to 5, row 3 is encoded once.
      if (!picture.is_null() || facts == nullptr || facts->thumbnail.Empty()) continue;
      std::string uri = StripPictureUri(facts->thumbnail);
      if (uri.empty()) continue;
      // Stops at the first picture that does not fit instead of trying smaller ones behind it.
      // With a budget of 1000 and 900 used, a URI of 150 characters ends the work, while one of
      // exactly 100 is still taken. A budget of 0 gives no pictures.
      if (used + uri.size() > budget) return pictures;
      used += uri.size();
      picture = std::move(uri);
    }
  }
  return pictures;
}

// Runs once, as soon as the browser reaches it. `state` holds one label per request; setBest and
// the field handlers change it and call refresh, which rebuilds the file behind the save link and
// stores the work in the browser. Loading a file is all or nothing: readLabel fills fresh copies,
// so one faulty line leaves the page as it was. The raw string needs its JS delimiter because the
// text contains a closing parenthesis followed by a quote. It must not contain a closing script
// tag, since ScriptSafe is not applied to it.
const char kLabelScript[] = R"JS(
(function () {
  var L = window.labelData, d = window.reportData, chart = window.reportChart;
  var mode = document.getElementById("label-mode"), save = document.getElementById("label-save");
  var load = document.getElementById("label-load"), status = document.getElementById("label-status");
  var cards = document.querySelectorAll("section.card");
  var storeKey = "vimoratag-labels:" + L.sessionSha256;
  var INT_MIN = -2147483648, INT_MAX = 2147483647;
  var KEYS = /^(session|sessionSha256|id|line|best|tolerance|scene|repeats)$/;
  function blank() { return {best: null, tolerance: null, scene: null, repeats: null}; }
  var state = L.requests.map(blank);
  // The highlighted frame of each strip: the label's, else the library's answer.
  var cursor = L.requests.map(function (r) { return Math.max(0, r.strip.indexOf(r.found)); });
  // A loaded file's lines in order: {text} for a line of another session, kept
  // as it was, or {request} for the request whose label takes its place.
  var slots = null, fileName = "labels.jsonl", active = 0, panels = [];
  // Without a prototype, so that no key of a file or of the storage finds a
  // property that every object has.
  var byLine = Object.create(null), sceneIds = Object.create(null);
  L.requests.forEach(function (r, i) { byLine[r.line] = i; });
  L.scenes.forEach(function (s) { sceneIds[s[0]] = true; });

  function note(text) { status.textContent = text; }
  function isInt(v, lo, hi) { return typeof v === "number" && Number.isInteger(v) && v >= lo && v <= hi; }
  function orNull(v, ok) { return ok(v) ? v : null; }
  function labelled(s) { return s.best !== null || s.scene !== null || s.repeats !== null; }
  function base(name) { return name.slice(name.lastIndexOf("/") + 1); }
  // A value of a loaded line in a message, cut short.
  function shown(v) { return (typeof v === "number" ? String(v) : String(JSON.stringify(v))).slice(0, 40); }

  function labelText(i) {
    var s = state[i], r = L.requests[i];
    var label = {session: L.session, sessionSha256: L.sessionSha256, line: r.line, id: r.id};
    if (s.best !== null) {
      label.best = s.best;
      if (s.tolerance !== null) label.tolerance = s.tolerance;
    }
    if (s.scene !== null) label.scene = s.scene;
    if (s.repeats !== null) label.repeats = s.repeats;
    return JSON.stringify(label);
  }
  function lines() {
    var out = [], placed = {};
    (slots || []).forEach(function (slot) {
      if (slot.text !== undefined) return out.push(slot.text);
      placed[slot.request] = true;
      if (labelled(state[slot.request])) out.push(labelText(slot.request));
    });
    state.forEach(function (s, i) { if (!placed[i] && labelled(s)) out.push(labelText(i)); });
    return out;
  }

  function store() {
    var kept = [];
    state.forEach(function (s, i) {
      if (labelled(s) || s.tolerance !== null)
        kept.push({line: L.requests[i].line, best: s.best, tolerance: s.tolerance, scene: s.scene, repeats: s.repeats});
    });
    var work = {mode: mode.checked, fileName: fileName, labels: kept, slots: slots && slots.map(function (slot) {
      return slot.text !== undefined ? {text: slot.text} : {line: L.requests[slot.request].line};
    })};
    try {
      localStorage.setItem(storeKey, JSON.stringify(work));
    } catch (e) {
      note("the browser keeps no copy of this work (" + e.name + "): save before closing the page");
    }
  }
  function restore() {
    var work = null;
    try { work = JSON.parse(localStorage.getItem(storeKey)); } catch (e) { work = null; }
    if (work === null || typeof work !== "object") return;
    (Array.isArray(work.labels) ? work.labels : []).forEach(function (k) {
      var i = k ? byLine[k.line] : undefined;
      if (i === undefined) return;
      state[i] = {best: orNull(k.best, function (v) { return isInt(v, INT_MIN, INT_MAX); }),
                  tolerance: orNull(k.tolerance, function (v) { return isInt(v, 0, INT_MAX); }),
                  scene: orNull(k.scene, function (v) { return isInt(v, INT_MIN, INT_MAX) && sceneIds[v]; }),
                  repeats: orNull(k.repeats, function (v) { return typeof v === "boolean"; })};
    });
    if (Array.isArray(work.slots)) {
      slots = [];
      work.slots.forEach(function (slot) {
        if (slot && typeof slot.text === "string") slots.push({text: slot.text});
        else if (slot && byLine[slot.line] !== undefined) slots.push({request: byLine[slot.line]});
      });
    }
    if (typeof work.fileName === "string" && work.fileName) fileName = work.fileName;
    mode.checked = work.mode === true;
  }

  function refresh() {
    var out = lines();
    if (save.href) URL.revokeObjectURL(save.href);
    save.href = URL.createObjectURL(new Blob([out.map(function (l) { return l + "\n"; }).join("")],
                                             {type: "application/x-ndjson"}));
    save.download = fileName;
    save.textContent = "save " + out.length + " label" + (out.length === 1 ? "" : "s");
    store();
  }

  // Strips are built when they come into view and their pictures are put in
  // when each frame does, so a long session costs the browser only what is seen.
  var seen = "IntersectionObserver" in window ? function (act) {
    var o = new IntersectionObserver(function (entries) {
      entries.forEach(function (e) { if (e.isIntersecting) { o.unobserve(e.target); act(e.target); } });
    }, {rootMargin: "200px"});
    return function (el) { o.observe(el); };
  } : function (act) { return act; };
  var watchPicture = seen(function (cell) {
    var frame = cell.firstChild, uri = L.pictures[cell.getAttribute("data-row")];
    if (!uri) { frame.textContent = "no image"; return; }
    var img = document.createElement("img");
    img.alt = "frame " + cell.getAttribute("data-frame");
    img.src = uri;
    frame.appendChild(img);
  });
  function buildStrip(i) {
    var p = panels[i];
    if (p.built) return;
    p.built = true;
    var r = L.requests[i];
    if (!r.strip.length) p.strip.textContent = "no queued frames in this request's window";
    r.strip.forEach(function (row, k) {
      var cell = document.createElement("figure");
      cell.className = "strip-frame" + (row === r.found ? " found" : "");
      cell.setAttribute("data-row", String(row));
      cell.setAttribute("data-frame", String(L.frames[row]));
      if (row === r.found) cell.title = "the library's best frame";
      cell.innerHTML = '<div class="strip-picture"></div><figcaption>' + L.frames[row] + "</figcaption>";
      cell.addEventListener("click", function () { cursor[i] = k; setBest(i, L.frames[row]); });
      p.strip.appendChild(cell);
      watchPicture(cell);
    });
    show(i, false);
    var at = p.strip.children[cursor[i]];
    if (at) p.strip.scrollLeft = at.offsetLeft - (p.strip.clientWidth - at.offsetWidth) / 2;
  }
  // Scrolls the strip alone, never the page, to bring a frame into view.
  function reveal(strip, cell) {
    var margin = cell.offsetWidth;
    if (cell.offsetLeft - margin < strip.scrollLeft) strip.scrollLeft = cell.offsetLeft - margin;
    else if (cell.offsetLeft + 2 * margin > strip.scrollLeft + strip.clientWidth)
      strip.scrollLeft = cell.offsetLeft + 2 * margin - strip.clientWidth;
  }

  function show(i, scroll) {
    var p = panels[i], s = state[i], strip = L.requests[i].strip;
    var inside = s.best === null || strip.some(function (row) { return L.frames[row] === s.best; });
    p.best.textContent = "best frame: " + (s.best === null ? "not labelled" : s.best +
                         (inside ? "" : " (outside the request's window)"));
    p.tolerance.value = s.tolerance === null ? "" : String(s.tolerance);
    p.tolerance.setCustomValidity("");
    p.scene.value = s.scene === null ? "" : String(s.scene);
    p.repeats.value = s.repeats === null ? "" : String(s.repeats);
    if (!p.built) return;
    p.strip.querySelectorAll("figure.strip-frame").forEach(function (cell, k) {
      cell.classList.toggle("chosen", s.best !== null && L.frames[strip[k]] === s.best);
      cell.classList.toggle("cursor", k === cursor[i] && i === active);
      if (scroll && k === cursor[i]) reveal(p.strip, cell);
    });
  }
  function activate(i) {
    if (i < 0 || i >= panels.length || i === active) return;
    var was = active;
    active = i;
    cards[was].removeAttribute("data-label-active");
    cards[i].setAttribute("data-label-active", "");
    show(was, false);
    buildStrip(i);
    show(i, false);
  }
  function cursorToBest(i) {
    var best = state[i].best;
    var at = L.requests[i].strip.findIndex(function (row) { return L.frames[row] === best; });
    if (at >= 0) cursor[i] = at;
  }
  function setBest(i, frame) {
    state[i].best = frame;
    cursorToBest(i);
    activate(i);
    show(i, false);
    refresh();
  }

  var options = '<option value="">(not labelled)</option>' + L.scenes.map(function (s) {
    return '<option value="' + s[0] + '">' + s[0] + " " + s[1].replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</option>";
  }).join("");
  var watchStrip = seen(function (strip) { buildStrip(Number(strip.getAttribute("data-request"))); });
  cards.forEach(function (card, i) {
    if (i >= state.length) return;
    var panel = document.createElement("div");
    panel.className = "label-panel";
    panel.innerHTML = '<div class="label-strip" data-request="' + i + '"></div>' +
      '<span class="label-best">best frame: not labelled</span>' +
      ' <label>tolerance &plusmn; <input type="number" class="label-tolerance" min="0" step="1" placeholder="0"> frames</label>' +
      ' <label>scene <select class="label-scene">' + options + '</select></label>' +
      ' <label>repeats <select class="label-repeats"><option value="">not judged</option>' +
      '<option value="true">repeats</option><option value="false">does not repeat</option></select></label>' +
      ' <button type="button" class="label-clear">clear</button>';
    card.appendChild(panel);
    var p = {built: false, strip: panel.querySelector(".label-strip"), best: panel.querySelector(".label-best"),
             tolerance: panel.querySelector(".label-tolerance"), scene: panel.querySelector(".label-scene"),
             repeats: panel.querySelector(".label-repeats")};
    panels.push(p);
    card.addEventListener("click", function () { activate(i); }, true);
    card.querySelectorAll(".frames figure.frame[data-frame]").forEach(function (figure) {
      figure.addEventListener("click", function () { if (mode.checked) setBest(i, Number(figure.getAttribute("data-frame"))); });
    });
    p.tolerance.addEventListener("input", function () {
      var v = p.tolerance.value.trim();
      if (v !== "" && !(/^[0-9]+$/.test(v) && Number(v) <= INT_MAX)) {
        p.tolerance.setCustomValidity("a whole number of frames, 0 or more");
        return;
      }
      p.tolerance.setCustomValidity("");
      state[i].tolerance = v === "" ? null : Number(v);
      refresh();
    });
    p.scene.addEventListener("change", function () {
      state[i].scene = p.scene.value === "" ? null : Number(p.scene.value);
      refresh();
    });
    p.repeats.addEventListener("change", function () {
      state[i].repeats = p.repeats.value === "" ? null : p.repeats.value === "true";
      refresh();
    });
    panel.querySelector(".label-clear").addEventListener("click", function () {
      state[i] = blank();
      show(i, false);
      refresh();
    });
    watchStrip(p.strip);
  });

  // Keys act on the request last worked on; fields keep their own keys.
  document.addEventListener("keydown", function (e) {
    if (!mode.checked || e.altKey || e.ctrlKey || e.metaKey || !panels.length) return;
    var tag = e.target.tagName || "";
    if (/^(INPUT|SELECT|TEXTAREA)$/.test(tag) || (e.key === "Enter" && /^(BUTTON|A)$/.test(tag))) return;
    var strip = L.requests[active].strip;
    if (e.key === "ArrowLeft" || e.key === "ArrowRight") {
      buildStrip(active);
      if (strip.length) cursor[active] = Math.max(0, Math.min(strip.length - 1, cursor[active] + (e.key === "ArrowLeft" ? -1 : 1)));
      show(active, true);
    } else if (e.key === "Enter") {
      if (strip.length) setBest(active, L.frames[strip[cursor[active]]]);
    } else if (e.key === "n" || e.key === "p") {
      activate(active + (e.key === "n" ? 1 : -1));
      cards[active].scrollIntoView({block: "nearest"});
    } else {
      return;
    }
    e.preventDefault();
  });

  // One line of a loaded file: null when it is another session's, else the
  // request it labels with its values; a string says what is wrong with it.
  function readLabel(label, next, owner, n) {
    if (label === null || typeof label !== "object" || Array.isArray(label)) return "expected a JSON object";
    if (typeof label.session !== "string") return "session: expected the session's path or base name";
    if ("sessionSha256" in label && typeof label.sessionSha256 !== "string") return "sessionSha256: expected a string";
    var ours = "sessionSha256" in label ? label.sessionSha256 === L.sessionSha256 : base(label.session) === base(L.session);
    if (!ours) return null;
    var i, has = function (k) { return Object.prototype.hasOwnProperty.call(label, k); };
    var unknown = Object.keys(label).filter(function (k) { return !KEYS.test(k); });
    if (unknown.length) return unknown[0].slice(0, 40) + ": unknown key";
    if (has("line") && !isInt(label.line, 1, Number.MAX_SAFE_INTEGER)) return "line: expected a session line number";
    if (has("id") && !isInt(label.id, 0, INT_MAX)) return "id: expected a request id";
    if (!has("best") && !has("scene") && !has("repeats")) return "labels nothing: give \"best\", \"scene\" or \"repeats\"";
    if (has("tolerance") && !has("best")) return "tolerance: given without \"best\"";
    if (has("line")) {
      i = byLine[label.line];
      if (i === undefined) return "no tag request on line " + shown(label.line);
      if (has("id") && label.id !== L.requests[i].id) return "line " + label.line + " is the request with id " + L.requests[i].id;
    } else if (has("id")) {
      var found = [];
      L.requests.forEach(function (r, k) { if (r.id === label.id) found.push(k); });
      if (found.length !== 1) return found.length ? "id " + label.id + " matches " + found.length + " tag requests; give \"line\""
                                                  : "no tag request with id " + shown(label.id);
      i = found[0];
    } else {
      return "names no request: give \"id\" or \"line\"";
    }
    if (owner[i] !== undefined) return "labels the same tag request as line " + owner[i];
    var s = blank();
    if (has("best")) { if (!isInt(label.best, INT_MIN, INT_MAX)) return "best: expected a frame number"; s.best = label.best; }
    if (has("tolerance")) { if (!isInt(label.tolerance, 0, INT_MAX)) return "tolerance: expected a whole number of frames"; s.tolerance = label.tolerance; }
    if (has("scene")) { if (!isInt(label.scene, INT_MIN, INT_MAX) || !sceneIds[label.scene]) return "scene: expected a scene id"; s.scene = label.scene; }
    if (has("repeats")) { if (typeof label.repeats !== "boolean") return "repeats: expected true or false"; s.repeats = label.repeats; }
    owner[i] = n;
    next[i] = s;
    return i;
  }
  function readFile(name, text) {
    var next = L.requests.map(blank), nextSlots = [], owner = {}, ours = 0, others = 0, moved = 0;
    var rows = text.split("\n");
    for (var n = 0; n < rows.length; ++n) {
      var raw = rows[n].replace(/\r$/, ""), label, got;
      if (!raw.trim()) continue;
      try { label = JSON.parse(raw); } catch (e) { label = undefined; }
      got = label === undefined ? "invalid JSON" : readLabel(label, next, owner, n + 1);
      if (typeof got === "string") {
        note(name + ":" + (n + 1) + ": " + got + "; nothing loaded");
        return;
      }
      if (got === null) {
        ++others;
        if (label.session === L.session || base(label.session) === base(L.session)) ++moved;
        nextSlots.push({text: raw});
      } else {
        ++ours;
        nextSlots.push({request: got});
      }
    }
    var current = state.filter(labelled).length;
    if (current && !window.confirm("Replace the " + current + " label(s) in the page with those of " + name + "?")) return;
    state = next;
    slots = nextSlots;
    fileName = name;
    state.forEach(function (s, i) {
      cursorToBest(i);
      show(i, false);
    });
    refresh();
    note(name + ": " + ours + " label" + (ours === 1 ? "" : "s") + " of this session loaded, " + others +
         " line" + (others === 1 ? "" : "s") + " of other sessions kept as they are" +
         (moved ? " (" + moved + " of them name this session but carry another file's digest)" : ""));
  }
  load.addEventListener("change", function () {
    var file = load.files[0];
    if (!file) return;
    file.text().then(function (text) { readFile(file.name, text); },
                     function (e) { note(file.name + ": cannot read the file (" + e.name + ")"); })
        .then(function () { load.value = ""; });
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
  mode.addEventListener("change", function () {
    document.body.classList.toggle("labelling", mode.checked);
    store();
  });

  restore();
  document.body.classList.toggle("labelling", mode.checked);
  if (cards.length && panels.length) cards[0].setAttribute("data-label-active", "");
  state.forEach(function (s, i) {
    cursorToBest(i);
    show(i, false);
  });
  refresh();
  document.body.setAttribute("data-labels", "ready");
})();
)JS";

}  // namespace

// The ids are the script's handles. It looks up label-mode, label-save, label-load and
// label-status once at its start, so this bar must stand earlier in the page than the scripts. The
// checkbox gates the keys and the timeline clicks and switches the "labelling" class on the body.
// The save link has no target here: refresh() gives it one, along with the current file name and a
// text such as "save 2 labels". The status span receives messages, for example why a file was not
// loaded.
std::string LabelModeBar() {
  return "<p class=\"label-bar\"><label><input type=\"checkbox\" id=\"label-mode\"> labelling mode</label>"
         "<span class=\"label-help\"> &middot; click a frame of a request's filmstrip, one of its thumbnails "
         "or the timeline to set the request's best frame; keys: <kbd>&larr;</kbd> <kbd>&rarr;</kbd> move "
         "along the filmstrip of the request last worked on, <kbd>Enter</kbd> sets the highlighted frame as "
         "its best, <kbd>n</kbd> / <kbd>p</kbd> go to the next / previous request; the library's own best "
         "frame has a blue number. Set a tolerance, pick the scene, judge repeats, then </span>"
         "<a id=\"label-save\" download=\"labels.jsonl\">save</a>"
         "<label class=\"label-load\"> &middot; load a labels file <input type=\"file\" id=\"label-load\" "
         "accept=\".jsonl,.ndjson,.json,.txt\"></label> <span id=\"label-status\"></span></p>\n";
}

// The panels, the help text and the save and load controls are hidden by default and appear only
// under the "labelling" class. One rule also matters to the script: position:relative makes a
// strip the offset parent of its frames, so their offsetLeft can be compared with the strip's
// scrollLeft when a frame is brought into view. The found, chosen and cursor classes style
// different properties, since one frame may be the library's answer, the label and the highlighted
// frame at once.
std::string LabelModeStyle() {
  return ".label-panel,.label-help,#label-save,.label-load,#label-status{display:none}.labelling "
         ".label-panel{display:block;margin-top:6px;"
         "padding:4px;background:#fff7d6}.label-panel label{margin-left:1em}.labelling "
         ".label-help,.labelling #label-save,.labelling .label-load,.labelling #label-status{display:inline}"
         ".labelling figure.frame[data-frame]{cursor:pointer}#label-status{color:#7a4a00}"
         ".label-tolerance{width:5em}.labelling .card[data-label-active]{box-shadow:0 0 0 3px #1e6fd9}"
         ".label-strip{display:flex;gap:3px;overflow-x:auto;padding:4px 3px 6px;margin-bottom:4px;"
         "min-height:20px;font-size:12px;position:relative}"
         ".strip-frame{margin:0;flex:0 0 auto;width:80px;font-size:10px;text-align:center;cursor:pointer;"
         "border:3px solid transparent;border-radius:3px}"
         ".strip-picture{width:80px;height:60px;background:#ddd;color:#888;line-height:60px;overflow:hidden}"
         ".strip-picture img{width:80px;height:60px;object-fit:contain;display:block}"
         ".strip-frame.found figcaption{color:#1450a0;font-weight:bold}"
         ".strip-frame.chosen{border-color:#e08000;background:#ffd98a}"
         ".strip-frame.cursor{outline:2px dashed #1e6fd9;outline-offset:1px}";
}

std::string LabelModeScripts(const LabelSource& source, const Model& model, size_t pictureBudget) {
  Json data;
  // A name that is not UTF-8 goes into the labels as its U+FFFD form; the
  // digest beside it still finds the file.
  PutName(data, "session", source.session);
  // The script uses the digest in the key under which the browser keeps unfinished work, writes it
  // into each label, and compares it when a file is loaded: a line with a different digest is kept
  // as another session's even if the name matches. Only a line without a digest is matched by the
  // session's base name.
  data["sessionSha256"] = source.sha256;
  data["requests"] = Json::array();
  // The script pairs the n-th request with the n-th card section of the page, so leaving a card
  // out or changing the order here would attach labels to the wrong request.
  for (size_t i = 0; i < model.cards.size(); ++i) {
    const Card& card = model.cards[i];
    // Copies: the request record is packed, its fields cannot be bound by reference.
    const TagInputInfo request = card.tag->request;
    // The copy of the record is still packed, so its fields go into plain locals first; the JSON
    // initialiser list takes references to its values.
    const int32_t id = request.id;
    const int64_t start = request.startTimestamp;
    const int64_t end = request.endTimestamp;
    // "strip" and "found" are row positions, not frame numbers; the script translates them through
    // "frames". "found" is null when the card has no best row, and the highlight then starts at
    // the strip's first frame. "start" and "end" are compared with the row times when the timeline
    // is clicked; if several windows hold the clicked frame, the last such request gets the label.
    // "line" falls back to 0 when the source lists none for the card, while the loader accepts
    // line numbers from 1 on.
    data["requests"].push_back({{"line", i < source.lines.size() ? source.lines[i] : 0},
                                {"id", id},
                                {"start", start},
                                {"end", end},
                                {"strip", card.window},
                                {"found", card.best >= 0 ? Json(card.best) : Json(nullptr)}});
  }
  data["frames"] = Json::array();
  // One entry per row, so that the positions match those in "strip" and "pictures". A row whose
  // facts are missing or whose time is unknown gets null, and a timeline click skips such rows
  // when it looks for the nearest frame.
  for (const Row& row : model.rows) {
    const bool known = row.facts != nullptr && row.facts->timeKnown;
    data["frames"].push_back(known ? Json(row.facts->number) : Json(nullptr));
  }
  // Where the browser has IntersectionObserver, the script puts a picture into the page only when
  // its frame comes near the view, so until then the text just sits in the data.
  data["pictures"] = StripPictures(model, pictureBudget);
  data["scenes"] = SceneList();
  // The data goes into a script element of its own ahead of the code, which reads window.labelData
  // in its first statement. Only the data passes through ScriptSafe, since it holds names that
  // vary; the code is fixed text. dump() throws on a string that is not valid UTF-8, which is why
  // the session name goes in through PutName.
  return "<script>window.labelData=" + ScriptSafe(data.dump()) + ";</script>\n<script>" + kLabelScript +
         "</script>\n";
}

}  // namespace vimoratag_tool
