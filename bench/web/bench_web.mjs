// The web edition's figures: the site's size, load to the first frame from a local server,
// and the CPU the page takes while a program waits at a key prompt.
//   WEB_SITE=<build-web/site> node bench/web/bench_web.mjs
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { SITE, launchChromium, serveSite } from "../../web/tests/harness.mjs";

const LOADS = 10, IDLE_SECONDS = 10;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

function siteSize() {
  const files = readdirSync(SITE).map((f) => ({ f, size: statSync(join(SITE, f)).size }));
  const total = files.reduce((s, x) => s + x.size, 0);
  // The PDF maker is fetched with the first worksheet, not with the page.
  const atStart = total - (files.find((x) => x.f === "jspdf.umd.min.js")?.size ?? 0);
  return { total, atStart, wasm: files.find((x) => x.f === "multiplication.wasm")?.size ?? 0 };
}

const server = await serveSite();
const browser = await launchChromium();
try {
  const size = siteSize();

  // Each load in a fresh context: nothing cached, no service worker yet.
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    await page.goto(server.url);
    const at = await page.waitForFunction(() => performance.getEntriesByName("first-frame")[0]?.startTime,
                                          null, { timeout: 60_000 });
    loads.push(await at.jsonValue());
    await context.close();
  }

  // The renderer's busy time over IDLE_SECONDS, from the browser's own performance counters,
  // as a share of a core: all of it, and of it script.
  async function idleCpu(page) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const busy = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    const before = await busy();
    await page.waitForTimeout(IDLE_SECONDS * 1000);
    const after = await busy();
    const share = (name) => (100 * (after[name] - before[name])) / (after.Timestamp - before.Timestamp);
    return { cpu: share("TaskDuration"), script: share("ScriptDuration") };
  }

  // A first visit, until the service worker keeps the site: what the server sent.
  let sent = 0;
  const count = (request) => {
    const path = new URL(request.url, server.url).pathname;
    try {
      sent += statSync(join(SITE, path === "/" ? "index.html" : path)).size;
    } catch {}
  };
  server.on("request", count);
  const visit = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const visitPage = await visit.newPage();
  await visitPage.goto(server.url);
  await visitPage.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60_000 });
  server.off("request", count);
  await visit.close();

  // At menu's first question the program waits for a key, after a key has started the
  // sound; beside it, a blank page of the same server.
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.multiplication?.program() === "menu");
  await page.keyboard.press("K");
  await page.waitForTimeout(2000);
  const { cpu, script } = await idleCpu(page);
  await page.goto("about:blank");
  const blank = await idleCpu(page);
  await context.close();

  const rows = [
    ["site size (all files / fetched at start / the module)", `${kb(size.total)} / ${kb(size.atStart)} / ${kb(size.wasm)}`, "under 2 MB"],
    ["sent on a first visit, the service worker's copies included", kb(sent), "the site's size"],
    [`load to first frame from a local server (median of ${LOADS} / slowest)`,
     `${median(loads).toFixed(0)} / ${Math.max(...loads).toFixed(0)} ms`, "under 500 ms"],
    [`CPU at a key prompt for ${IDLE_SECONDS} s (renderer main thread / of it script)`,
     `${cpu.toFixed(2)} % / ${script.toFixed(2)} % of a core`, "near zero"],
    [`the same for a blank page`, `${blank.cpu.toFixed(2)} % / ${blank.script.toFixed(2)} % of a core`, "-"],
  ];
  console.log("| Measure (web edition, headless Chromium) | Result | Goal |\n|---|---|---|");
  for (const r of rows) console.log(`| ${r.join(" | ")} |`);
} finally {
  await browser.close();
  server.close();
  server.closeAllConnections?.();
}
