// The report's labelling mode driven as a person drives it, in Debian's
// Chromium through playwright-core:
//   node label_mode.mjs REPORT.html WORK
// First round: labels request 1 on its filmstrip (a click on frame 9, three
// steps right and one left with the arrow keys, Enter) with a tolerance of 3,
// request 2 by a click on the timeline at frame 75 plus a scene, request 3
// by a click on its first alternative's thumbnail, request 4 as a repeat only, and request 5 by key (n from request 4, a step right from
// the library's frame, Enter) as judged not to repeat; saves WORK/saved.jsonl,
// reloads the page and saves WORK/reloaded.jsonl. Second round: loads each
// WORK/bad-N.jsonl (each refused), then WORK/existing.jsonl, moves request 1's best
// one frame right by key, clears request 4 and saves WORK/edited.jsonl.
// WORK/filmstrip.png is request 1's card, frame 11 chosen and the highlight
// on 12. Prints what it saw as JSON.
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { chromium } from "playwright-core";

const [report, work] = process.argv.slice(2);
const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const browser = await chromium.launch({ executablePath, headless: true, args });
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 } });
  const page = await context.newPage();
  const errors = [];
  const dialogs = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("dialog", (d) => { dialogs.push(d.message()); d.accept(); });
  const ready = async () => {
    await page.waitForSelector('body[data-chart="drawn"]');
    await page.waitForSelector('body[data-labels="ready"]');
  };
  const saveAs = async (path) => {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#label-save")]);
    await download.saveAs(path);
    return download.suggestedFilename();
  };
  const cursorFrame = (request) => page.getAttribute(`#request-${request} .strip-frame.cursor`, "data-frame");
  const chosenFrames = (request) => page.$$eval(`#request-${request} .strip-frame.chosen`,
                                                (cells) => cells.map((c) => Number(c.getAttribute("data-frame"))));
  const seen = {};

  await page.goto("file://" + report);
  await ready();
  check(!(await page.locator("#request-1 .label-panel").isVisible()), "the label panel shows before the mode is on");
  seen.cellsBeforeMode = await page.locator("#request-1 .strip-frame").count();
  await page.check("#label-mode");
  seen.cellsOutOfView = await page.locator("#request-1 .strip-frame").count();
  await page.locator("#request-1").scrollIntoViewIfNeeded();
  await page.waitForSelector("#request-1 .strip-frame img");
  seen.cells = await page.locator("#request-1 .strip-frame").count();
  seen.stripLength = await page.evaluate(() => window.labelData.requests[0].strip.length);
  seen.pictures = await page.locator("#request-1 .strip-frame img").count();
  seen.lastCellsBeforeScroll = await page.locator("#request-9 .strip-frame").count();
  seen.found = await page.getAttribute("#request-1 .strip-frame.found", "data-frame");
  seen.cursorAtStart = await cursorFrame(1);

  await page.click('#request-1 .strip-frame[data-frame="9"]');
  seen.chosenAfterClick = await chosenFrames(1);
  for (const key of ["ArrowRight", "ArrowRight", "ArrowRight"]) await page.keyboard.press(key);
  seen.cursorAfterRight = await cursorFrame(1);
  await page.keyboard.press("ArrowLeft");
  seen.cursorAfterLeft = await cursorFrame(1);
  seen.chosenBeforeEnter = await chosenFrames(1);
  await page.keyboard.press("Enter");
  seen.chosenAfterEnter = await chosenFrames(1);
  seen.bestText = await page.textContent("#request-1 .label-best");
  await page.fill("#request-1 .label-tolerance", "3");
  // The picture: frame 11 chosen, the highlight one step on at 12.
  await page.click("#request-1 h3");
  await page.keyboard.press("ArrowRight");
  seen.cursorPastChosen = await cursorFrame(1);
  await page.locator("#request-1").screenshot({ path: work + "/filmstrip.png" });

  // Frame 75 of the timeline, half way up the chart.
  await page.locator("#chart").scrollIntoViewIfNeeded();
  const point = await page.evaluate(() => {
    const g = window.reportChart, d = window.reportData, L = window.labelData;
    const r = L.frames.indexOf(75);
    const y = g.yAxisRange();
    const xy = g.toDomCoords(d.rows[r][0], (y[0] + y[1]) / 2);
    const box = document.querySelector("#chart canvas").getBoundingClientRect();
    return { x: box.left + xy[0], y: box.top + xy[1] };
  });
  await page.mouse.click(point.x, point.y);
  seen.activeAfterTimeline = await page.getAttribute("section.card[data-label-active]", "id");
  await page.selectOption("#request-2 .label-scene", "11");
  const alternative = page.locator("#request-3 .frames figure.frame[data-frame]").nth(1);
  seen.alternative = Number(await alternative.getAttribute("data-frame"));
  await alternative.click();
  await page.selectOption("#request-4 .label-repeats", "true");
  await page.click("#request-4 h3");
  await page.keyboard.press("n");
  seen.activeAfterN = await page.getAttribute("section.card[data-label-active]", "id");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.selectOption("#request-5 .label-repeats", "false");
  seen.saveText = await page.textContent("#label-save");
  seen.savedName = await saveAs(work + "/saved.jsonl");

  await page.locator("#request-9").scrollIntoViewIfNeeded();
  await page.waitForSelector("#request-9 .strip-frame img");
  seen.lastCellsAfterScroll = await page.locator("#request-9 .strip-frame").count();

  await page.reload();
  await ready();
  seen.modeAfterReload = await page.isChecked("#label-mode");
  seen.toleranceAfterReload = await page.inputValue("#request-1 .label-tolerance");
  await page.locator("#request-1").scrollIntoViewIfNeeded();
  await page.waitForSelector("#request-1 .strip-frame");
  seen.chosenAfterReload = await chosenFrames(1);
  seen.cursorAfterReload = await cursorFrame(1);
  seen.reloadedName = await saveAs(work + "/reloaded.jsonl");

  seen.badStatus = [];
  for (const name of readdirSync(work).filter((n) => /^bad-[0-9]+\.jsonl$/.test(n))
                                .sort((a, b) => parseInt(a.slice(4)) - parseInt(b.slice(4)))) {
    await page.setInputFiles("#label-load", work + "/" + name);
    await page.waitForFunction((n) => document.getElementById("label-status").textContent.startsWith(n + ":"), name);
    seen.badStatus.push(await page.textContent("#label-status"));
  }
  seen.saveTextAfterBad = await page.textContent("#label-save");
  await page.setInputFiles("#label-load", work + "/existing.jsonl");
  await page.waitForFunction(() => document.getElementById("label-status").textContent.includes("existing.jsonl"));
  seen.loadStatus = await page.textContent("#label-status");
  seen.dialogs = dialogs;
  seen.toleranceAfterLoad = await page.inputValue("#request-1 .label-tolerance");
  seen.repeatsAfterLoad = [await page.inputValue("#request-3 .label-repeats"), await page.inputValue("#request-4 .label-repeats")];
  await page.locator("#request-1").scrollIntoViewIfNeeded();
  await page.click("#request-1 h3");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.click("#request-4 .label-clear");
  seen.editedName = await saveAs(work + "/edited.jsonl");
  check(errors.length === 0, "console errors: " + errors.join("; "));
  console.log(JSON.stringify(seen));
} finally {
  await browser.close();
}
