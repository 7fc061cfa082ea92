// The page keeps every result: two tabs finishing together keep both, a full store is said
// and the lessons go on, a browser that keeps no site data (or has no IndexedDB) still runs
// the package for the visit and says so, and the teacher's files are there after "Exit".
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { chromium } from "playwright-core";
import { CHROMIUM_ARGS, findChromium, openSite, rowsOf, serveSite, typeKeys } from "./harness.mjs";
import { backToMenu, downloadHistory, downloadScores, playAnswersOnly, signIn, standing, waitForText } from "./flows.mjs";

const CLASS = "Class 3B";
const record = (className, name, results) => className.padEnd(15) + name.padEnd(7) + results;
// Long Multiplication's "Answers Only" holds problems, right at characters 13 to 16.
const answersOnly = (problems, right) => "0".repeat(12) + String(problems).padStart(2, "0") + String(right).padStart(2, "0") + "0".repeat(16);
const historyLines = (text) => text.split("\r\n").filter((l) => l && !l.startsWith("time,"));

test("two tabs finishing one after the other keep both records and both history lines", async (t) => {
  const { context, page: ann, url, problems } = await openSite(t);
  const bob = await context.newPage();
  bob.on("pageerror", (e) => problems.push(e.message));
  await ann.goto(url);
  await bob.goto(url);
  const pressAnn = (text) => typeKeys(ann, text);
  await signIn(ann, pressAnn, "Ann", CLASS);
  await signIn(bob, (text) => typeKeys(bob, text), "Bob", CLASS);

  // Bob's lesson starts (its program reads the data folder) and waits at its first problem
  // until Ann's has ended.
  let annDone, bobAsked = false;
  const annFinished = new Promise((ok) => { annDone = ok; });
  const pressBob = async (text) => {
    if (bobAsked) await annFinished;
    await typeKeys(bob, text);
    if (text.endsWith("\r")) bobAsked = true;
  };
  const bobLesson = playAnswersOnly(bob, pressBob, { larger: 2, smaller: 1, answers: [true, false, false], name: "Bob" });
  await waitForText(bob, "Your answer:");
  const annLesson = await playAnswersOnly(ann, pressAnn, { larger: 2, smaller: 1, answers: [true, true, true], name: "Ann" });
  assert.equal(annLesson.closing, "You got 3 right in 3 problems, Ann.  That's 100%.");
  annDone();
  await bobLesson;

  const scores = await downloadScores(bob);
  assert.equal(scores, record(CLASS, "Ann", answersOnly(3, 3)) + record(CLASS, "Bob", answersOnly(3, 1)));
  const lines = historyLines(await downloadHistory(ann));
  assert.deepEqual(lines.map((l) => l.split(",").slice(1, 7).join(",")),
                   [`${CLASS},Ann,longprod,Answers Only,3,3`, `${CLASS},Bob,longprod,Answers Only,3,1`]);
  assert.equal(standing(await backToMenu(ann, pressAnn), "Answers Only"), "practised, 3 of 3");
  assert.deepEqual(problems, []);
});

test("a lesson finishing while another tab holds the scores file waits for it, then saves", async (t) => {
  const { context, page, url, problems } = await openSite(t);
  const other = await context.newPage();
  await other.goto(url);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, "Ada", CLASS);
  // The other tab keeps the file's lock until the test lets it go.
  await other.evaluate(() => new Promise((taken) => {
    navigator.locks.request("multiplication scores.DAT", () => new Promise((release) => {
      window.releaseScores = release;
      taken();
    }));
  }));
  const waiting = waitForText(page, "Waiting for the scores file...").then(() => other.evaluate(() => window.releaseScores()));
  await playAnswersOnly(page, press, { larger: 2, smaller: 1, answers: [true, true, false], name: "Ada" });
  await waiting;
  assert.equal(await downloadScores(page), record(CLASS, "Ada", answersOnly(3, 2)));
  assert.deepEqual(problems, []);
});

test("scores kept by an earlier build of the site are read and kept", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.goto(url);
  const ada = record(CLASS, "Ada", answersOnly(5, 5));
  // The layout the earlier page kept its data folder in (Emscripten's IDBFS).
  await page.evaluate((text) => new Promise((done, failed) => {
    const request = indexedDB.open("/data", 21);
    request.onerror = () => failed(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction("FILE_DATA", "readwrite");
      transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100666,
        contents: Uint8Array.from(text, (c) => c.charCodeAt(0)) }, "/data/scores.DAT");
      transaction.oncomplete = () => { request.result.close(); done(); };
      transaction.onabort = () => failed(transaction.error);
    };
  }), ada);
  await page.reload();
  const press = (text) => typeKeys(page, text);
  assert.equal(standing(await signIn(page, press, "Ada", CLASS), "Answers Only"), "done well, 5 of 5");
  await playAnswersOnly(page, press, { larger: 2, smaller: 1, answers: [true, true, true], name: "Ada" });
  assert.equal(await downloadScores(page), record(CLASS, "Ada", answersOnly(3, 3)));
  assert.deepEqual(problems, []);
});

test("a full store is said on the screen and the next lesson starts", async (t) => {
  const { context, page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, "Ada", CLASS);
  const devtools = await context.newCDPSession(page);
  await devtools.send("Storage.overrideQuotaForOrigin", { origin: new URL(url).origin, quotaSize: 8 });

  const seen = [];
  const watcher = (async () => {
    const screen = await waitForText(page, "this browser's storage is full.");
    seen.push(screen);
  })();
  const { closing } = await playAnswersOnly(page, press, { larger: 2, smaller: 1, answers: [true, true, false], name: "Ada" });
  await watcher;
  assert.equal(closing, "You got 2 right in 3 problems, Ada.  That's 67%.");
  const rows = rowsOf(seen[0]);
  assert.equal(rows[23].trim(), "Scores not saved:", rows.join("\n"));
  assert.equal(rows[24].trim(), "this browser's storage is full.");

  // Nothing was kept, and the package goes on: the menu and the next lesson.
  const menu = await backToMenu(page, press);
  assert.equal(standing(menu, "Answers Only"), "not tried yet");
  await press("2");
  await waitForText(page, "larger number? (2-4)");
  await page.evaluate(() => { document.getElementById("teacher").open = true; });
  await page.locator("#download-scores").click();
  await page.waitForFunction(() => document.getElementById("scores-message").textContent === "There are no scores yet.");
  assert.deepEqual(problems, []);
});

// A browser that keeps no data for the site, as a school's managed Chromebooks may be set:
// Chromium's own setting that blocks site data (cookies and all storage), in a profile of
// its own.
async function openBlockedSite(t) {
  const server = await serveSite();
  const profile = mkdtempSync(join(tmpdir(), "web-blocked-"));
  let context = null;
  const close = async () => {
    if (context) await context.close().catch(() => {});
    context = null;
    await new Promise((ok) => server.close(ok));
    server.closeAllConnections?.();
    rmSync(profile, { recursive: true, force: true });
  };
  t.after(close);
  mkdirSync(join(profile, "Default"));
  writeFileSync(join(profile, "Default", "Preferences"),
                JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), args: CHROMIUM_ARGS,
                                                              acceptDownloads: true, viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  return { page, url: server.url, problems };
}

async function openSiteWithoutIndexedDB(t) {
  const site = await openSite(t);
  await site.page.addInitScript(() => { Object.defineProperty(window, "indexedDB", { value: undefined }); });
  return site;
}

const STORES = [["site data blocked", openBlockedSite], ["no IndexedDB", openSiteWithoutIndexedDB]];

for (const [what, open] of STORES)
  test(`with ${what} the page runs, keeps the visit's results in memory and says so`, async (t) => {
    const { page, url, problems } = await open(t);
    const press = (text) => typeKeys(page, text);
    await page.goto(url);
    await signIn(page, press, "Ada", CLASS);
    await page.waitForFunction(() => !document.getElementById("problem").hidden);
    assert.match(await page.locator("#problem").textContent(), /^This browser will not keep the scores after this page is closed/);
    await page.evaluate(() => { document.getElementById("teacher").open = true; });
    assert.equal(await page.locator("#store-kept").textContent(), "This browser will not keep them after the page is closed.");

    await playAnswersOnly(page, press, { larger: 2, smaller: 1, answers: [true, true, false], name: "Ada" });
    const menu = await backToMenu(page, press);
    assert.equal(standing(menu, "Answers Only"), "practised, 2 of 3");
    assert.equal(await downloadScores(page), record(CLASS, "Ada", answersOnly(3, 2)));
    assert.equal(historyLines(await downloadHistory(page)).length, 1);
    assert.deepEqual(problems, []);
  });

test("the browser is asked to keep the site's data, and the teacher's panel says whether it does", async (t) => {
  const { browser, page, url } = await openSite(t);
  await page.goto(url);
  await page.evaluate(() => { document.getElementById("teacher").open = true; });
  await page.waitForFunction(() => document.getElementById("store-kept").textContent !== "");
  const persisted = await page.evaluate(() => navigator.storage.persisted());
  assert.match(await page.locator("#store-kept").textContent(),
               persisted ? /^Lasting storage granted/ : /^Lasting storage not granted/);

  // Granted where the browser grants it: the page asks, it does not only look.
  const granting = await (await browser.newContext()).newPage();
  await granting.addInitScript(() => { navigator.storage.persist = () => Promise.resolve(true); });
  await granting.goto(url);
  await granting.evaluate(() => { document.getElementById("teacher").open = true; });
  await granting.waitForFunction(() => document.getElementById("store-kept").textContent !== "");
  assert.match(await granting.locator("#store-kept").textContent(), /^Lasting storage granted: the browser keeps them/);
});

test("after Exit the teacher downloads the scores and uploads a file", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, "Ada", CLASS);
  await playAnswersOnly(page, press, { larger: 2, smaller: 1, answers: [true, true, true], name: "Ada" });
  await backToMenu(page, press);
  await press("8");
  await page.waitForFunction(() => !document.getElementById("ended").hidden);

  const ada = record(CLASS, "Ada", answersOnly(3, 3));
  assert.equal(await downloadScores(page), ada);
  assert.equal(await page.locator("#scores-message").textContent(), "scores.DAT: 1 student.");
  const ben = record(CLASS, "Ben", answersOnly(5, 5));
  await page.locator("#upload-scores").setInputFiles({ name: "scores.DAT", mimeType: "application/octet-stream",
                                                       buffer: Buffer.from(ben, "latin1") });
  await page.waitForFunction(() => document.getElementById("scores-message").textContent.startsWith("Merged"));
  assert.match(await page.locator("#scores-message").textContent(), /^Merged: 2 students kept/);
  assert.equal(await downloadScores(page), ada + ben);
  assert.deepEqual(problems, []);
});
