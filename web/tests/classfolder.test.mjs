// The class folder on a real Apache httpd with mod_dav: a lesson played in one browser
// reaches the folder as one file, which results, a second browser signing in as the same
// child and the desktop's menu all count; a lesson played while the server is away (or
// refuses) waits in the browser, survives a reload and arrives once when it answers.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { REFERENCE, SITE, launchChromium, rowsOf, typeKeys, waitForScreen } from "./harness.mjs";
import { backToMenu, playAnswersOnly, signIn, standing } from "./flows.mjs";
import { startDav } from "./davserver.mjs";

const WAIT_MS = 60_000;
const RESULTS = join(REFERENCE, "..", "results");
const ANN = "4B+Ann";

// A browser of its own (a profile: its own store) on the site.
async function openProfile(t, browser, url) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  t.after(() => context.close().catch(() => {}));
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(url);
  return { page, problems, press: (text) => typeKeys(page, text) };
}

async function withBrowser(t) {
  const browser = await launchChromium();
  t.after(() => browser.close().catch(() => {}));
  return browser;
}

async function waitFor(what, check, timeout = WAIT_MS) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`waited ${timeout / 1000} s for ${what}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

const panelLine = (page) => page.evaluate(() => document.getElementById("class-folder").textContent);
const waitForPanel = (page, pattern) =>
  waitFor(`the teacher's panel to say ${pattern}`, async () => pattern.test(await panelLine(page)));

// Ann of 4B plays an Answers Only lesson: two of three right.
async function annPlays(profile, signedIn = false) {
  if (!signedIn) await signIn(profile.page, profile.press, "Ann", "4B");
  await playAnswersOnly(profile.page, profile.press, { larger: 2, smaller: 1, answers: [true, true, false], name: "Ann" });
  return backToMenu(profile.page, profile.press);
}

test("a lesson reaches the class folder once; results, another browser and the desktop's menu count it", async (t) => {
  const dav = await startDav(t, SITE);
  const browser = await withBrowser(t);
  const first = await openProfile(t, browser, dav.url);
  await annPlays(first);

  const files = await waitFor("Ann's lesson file", () => (dav.lessonFiles(ANN).size ? dav.lessonFiles(ANN) : null));
  assert.equal(files.size, 1);
  const [[name, text]] = files;
  assert.match(name, /^lesson-[0-9a-f]{16}-[0-9]{8}T[0-9]{9}Z-1\.txt$/);
  const lines = text.split("\r\n");
  assert.deepEqual(lines.slice(0, 2), ["multiplication lesson 1", "record"]);
  assert.equal(lines[2].length, 54);
  assert.ok(lines[2].startsWith("4B             Ann    "), lines[2]);
  assert.equal(lines[3], "history");
  assert.match(lines[4], /^[0-9-]{10}T[^,]+,4B,Ann,longprod,Answers Only,3,2,[0-9]+,/);
  // Each problem asked, with the child's answer and its time, travels with its lesson.
  assert.equal(lines[5], "facts");
  const facts = lines.slice(6, -2);
  assert.equal(facts.length, 3, lines.join("\n"));
  for (const fact of facts) assert.match(fact, /^[0-9-]{10}T[^,]+,4B,Ann,longprod,Answers Only,[0-9]+x[0-9]+,[0-9]*,[01],[0-9]+$/);
  assert.equal(facts.filter((f) => f.split(",").at(-2) === "1").length, 2);
  assert.deepEqual(lines.slice(-2), ["end", ""]);
  await waitForPanel(first.page, /^Every result of this browser has reached the class folder \/multiplication\/class\/\.$/);

  // The class's scores.DAT, from before: Step-by-Step done, an older Answers Only lesson.
  writeFileSync(join(dav.classFolder, "scores.DAT"), "4B".padEnd(15) + "Ann".padEnd(7) + "0".repeat(8) + "0505" + "1009" + "0".repeat(16), "latin1");

  // The teacher's report takes the lesson from the class folder, as newer than the record.
  const out = mkdtempSync(join(tmpdir(), "web-results-"));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  const r = spawnSync(RESULTS, ["--data", dav.classFolder, "--out", join(out, "r.pdf"), "--csv", join(out, "r.csv")], { encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
  const csv = readFileSync(join(out, "r.csv"), "utf8");
  const annRow = csv.split(/\r?\n/).find((l) => l.includes("Ann"));
  assert.ok(annRow && annRow.includes(",2,3,67,practised,"), csv);

  // A second browser signing in as Ann shows her standing from the class.
  const second = await openProfile(t, browser, dav.url);
  const menu = await signIn(second.page, second.press, "Ann", "4B");
  assert.equal(standing(menu, "Answers Only"), "practised, 2 of 3");
  assert.equal(standing(menu, "Step-by-Step"), "done well, 5 of 5");
  assert.equal(standing(menu, "Do it yourself"), "not tried yet");

  // The desktop's menu on the class folder shows it too.
  const shots = mkdtempSync(join(tmpdir(), "web-desktop-"));
  t.after(() => rmSync(shots, { recursive: true, force: true }));
  const d = spawnSync(REFERENCE, ["screens", shots, "Ann", "4B"], { cwd: dav.classFolder, encoding: "utf8" });
  assert.equal(d.status, 0, d.stderr);
  const desktop = new Uint8Array(readFileSync(join(shots, "menu.screen")));
  assert.equal(standing(desktop, "Answers Only"), "practised, 2 of 3");
  assert.equal(standing(desktop, "Step-by-Step"), "done well, 5 of 5");
  assert.deepEqual([...first.problems, ...second.problems], []);
});

test("a lesson played while the server is away waits, survives a reload and arrives once", async (t) => {
  const dav = await startDav(t, SITE);
  const browser = await withBrowser(t);
  const profile = await openProfile(t, browser, dav.url);
  await signIn(profile.page, profile.press, "Ann", "4B");
  await dav.stop();
  await annPlays(profile, true);
  await waitForPanel(profile.page, /^The class folder does not answer: 1 file waits in this browser/);

  await profile.page.reload();
  await waitForPanel(profile.page, /does not answer: 1 file waits/);
  await dav.start();
  await waitFor("the waiting lesson", () => dav.lessonFiles(ANN).size === 1);
  await waitForPanel(profile.page, /^Every result of this browser has reached/);
  assert.equal(await profile.page.evaluate(() => window.multiplication.classWaiting()), 0);
  assert.equal(dav.lessonFiles(ANN).size, 1, "sent once");
  assert.deepEqual(profile.problems, []);
});

test("two browsers finishing together keep both lessons", async (t) => {
  const dav = await startDav(t, SITE);
  const browser = await withBrowser(t);
  const a = await openProfile(t, browser, dav.url), b = await openProfile(t, browser, dav.url);
  await Promise.all([annPlays(a), annPlays(b)]);
  const files = await waitFor("both lessons", () => (dav.lessonFiles(ANN).size >= 2 ? dav.lessonFiles(ANN) : null));
  assert.equal(files.size, 2);
  const devices = new Set([...files.keys()].map((n) => n.split("-")[1]));
  assert.equal(devices.size, 2, "one file from each browser");
});

test("a server that refuses the files (403, 507) leaves them waiting and says so", async (t) => {
  const dav = await startDav(t, SITE);
  await dav.stop();
  await dav.start({ refuse: 403 });
  const browser = await withBrowser(t);
  const profile = await openProfile(t, browser, dav.url);
  await annPlays(profile);
  await waitForPanel(profile.page, /^The class folder refused the results \(403 Forbidden\): 1 file waits in this browser\.$/);
  await waitFor("the refusal to be shown", () => profile.page.locator("#problem").isVisible());
  assert.match(await profile.page.locator("#problem").textContent(), /refused the results \(403 Forbidden\)/);

  await dav.stop();
  await dav.start({ refuse: 507 });
  await waitForPanel(profile.page, /refused the results \(507 Insufficient Storage\): 1 file waits/);
  assert.equal(dav.lessonFiles(ANN).size, 0);

  await dav.stop();
  await dav.start();
  await waitFor("the lesson once the server takes it", () => dav.lessonFiles(ANN).size === 1);
  await waitForPanel(profile.page, /^Every result of this browser has reached/);
  assert.equal(await profile.page.locator("#problem").isVisible(), false, "the refusal is no longer said once it is over");
});

test("a class folder on another site is not taken, and the panel says so", async (t) => {
  const dav = await startDav(t, SITE, { folder: "http://127.0.0.2:9/class/" });
  const browser = await withBrowser(t);
  const profile = await openProfile(t, browser, dav.url);
  await waitForPanel(profile.page, /^class\.json names http:\/\/127\.0\.0\.2:9\/class\/, which is not on this site; the results stay in this browser\.$/);
  await annPlays(profile);
  assert.equal(await profile.page.evaluate(() => window.multiplication.classWaiting()), 0, "nothing kept to send");
  assert.deepEqual(profile.problems, []);
});
