// The report's labelling mode driven as a person drives it, in Debian's
// Chromium through playwright-core:
//   node label_mode.mjs REPORT.html SAVED.jsonl SCREENSHOT.png
// Labels request 1 by a click on its first alternative's thumbnail, request
// 2 by a click on the timeline at frame 75 plus a scene, request 4 as a
// repeat only; saves the labels through the page's own link and writes the
// file it downloads to SAVED.jsonl. Prints the frames it clicked as JSON.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const [report, saved, screenshot] = process.argv.slice(2);
const executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

const browser = await chromium.launch({ executablePath, headless: true, args });
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 } });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto("file://" + report);
  await page.waitForSelector('body[data-chart="drawn"]');
  if (await page.locator("#request-1 .label-panel").isVisible()) throw new Error("the label panel shows before the mode is on");
  await page.check("#label-mode");

  const alternative = page.locator("#request-1 figure.frame[data-frame]").nth(1);
  const first = Number(await alternative.getAttribute("data-frame"));
  await alternative.click();

  // Frame 75 of the timeline, half way up the chart.
  const point = await page.evaluate(() => {
    const g = window.reportChart, d = window.reportData, L = window.labelData;
    const r = L.frames.indexOf(75);
    const y = g.yAxisRange();
    const xy = g.toDomCoords(d.rows[r][0], (y[0] + y[1]) / 2);
    const box = document.querySelector("#chart canvas").getBoundingClientRect();
    return { x: box.left + xy[0], y: box.top + xy[1] };
  });
  await page.mouse.click(point.x, point.y);
  await page.selectOption("#request-2 .label-scene", "11");
  await page.check("#request-4 .label-repeats");

  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#label-save")]);
  await download.saveAs(saved);
  await page.locator("#request-1").scrollIntoViewIfNeeded();
  await page.screenshot({ path: screenshot, fullPage: false });
  if (errors.length) throw new Error("console errors: " + errors.join("; "));
  console.log(JSON.stringify({ first, saveText: await page.textContent("#label-save") }));
} finally {
  await browser.close();
}
