// The teacher brings a scores.DAT or a history.csv to the page: a whole one is merged with
// the kept files (or put in their place) and menu shows it; a merge keeps each mode's later
// lesson, by the history's times; a file no lesson could have written is refused with a
// message naming the record or line, and the kept files stay as they were.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, typeKeys } from "./harness.mjs";
import { downloadHistory, downloadScores, signIn, standing } from "./flows.mjs";

const record = (className, name, results) => className.padEnd(15) + name.padEnd(7) + results;
// Times Tables "Do it yourself" 10 of 9, Long Multiplication "Answers Only" 4 of 3.
const ADA = record("Class 3B", "Ada", "1009" + "0".repeat(8) + "0403" + "0".repeat(16));
const BEN = record("Class 3B", "Ben", "0".repeat(32));
const HEADER = "time,class,name,program,option,problems,right,seconds,missed";
const line = (time, name, program, option, problems, right) =>
  `${time},Class 3B,${name},${program},${option},${problems},${right},60,`;
const history = (...lines) => [HEADER, ...lines].map((l) => `${l}\r\n`).join("");
const ADA_TIMES = line("2026-12-18T10:00:00+01:00", "Ada", "timesdrill", "Do it yourself", 10, 9);
const ADA_LONG = line("2026-12-18T10:30:00+01:00", "Ada", "longprod", "Answers Only", 4, 3);
const ADA_TIMES_LATER = line("2026-12-19T09:00:00+01:00", "Ada", "timesdrill", "Do it yourself", 10, 10);

const asFile = (name, text) => ({ name, mimeType: "application/octet-stream", buffer: Buffer.from(text, "latin1") });

// The message after an upload of `files` ([name, text] pairs), in `mode`.
async function upload(page, files, mode = "merge") {
  await page.evaluate(() => { document.getElementById("scores-message").textContent = ""; });
  await page.locator("#upload-mode").selectOption(mode);
  await page.locator("#upload-scores").setInputFiles(files.map(([name, text]) => asFile(name, text)));
  await page.waitForFunction(() => document.getElementById("scores-message").textContent !== "");
  return page.locator("#scores-message").textContent();
}

test("an upload merges each mode's later lesson, by the history, or replaces the kept file", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.goto(url);
  await page.evaluate(() => { document.getElementById("teacher").open = true; });

  assert.match(await upload(page, [["scores.DAT", ADA]], "replace"), /^Restored: 1 student kept/);
  assert.equal(await downloadScores(page), ADA);
  assert.equal(await upload(page, [["history.csv", history(ADA_TIMES, ADA_LONG)]]), "Merged: 2 new lesson lines in history.csv.");
  assert.equal(await upload(page, [["copy.csv", history(ADA_LONG)]]), "Merged: 0 new lesson lines in history.csv.");
  assert.equal(await downloadHistory(page), history(ADA_TIMES, ADA_LONG), "no line twice");

  // An older "Do it yourself" (10 of 8, no later line in the history) leaves the device's;
  // a mode the device has no result for takes the upload's; a new student comes after.
  const adaOlder = record("Class 3B", "Ada", "1008" + "1212" + "0".repeat(4) + "0403" + "0".repeat(16));
  assert.match(await upload(page, [["scores.DAT", adaOlder + BEN]]), /^Merged: 2 students kept/);
  const merged = record("Class 3B", "Ada", "1009" + "1212" + "0".repeat(4) + "0403" + "0".repeat(16)) + BEN;
  assert.equal(await downloadScores(page), merged);

  // A later lesson in the history uploaded with the scores wins, whatever the files' order.
  const adaLater = record("Class 3B", "Ada", "1010" + "0".repeat(28));
  const both = await upload(page, [["scores.DAT", adaLater], ["history.csv", history(ADA_TIMES_LATER)]]);
  assert.equal(both, "Merged: 1 new lesson line in history.csv. Merged: 2 students kept. " +
                     "The menu shows them the next time it lists the programs.");
  assert.equal(await downloadScores(page), record("Class 3B", "Ada", "1010" + "1212" + "0".repeat(4) + "0403" + "0".repeat(16)) + BEN);
  assert.equal(await downloadHistory(page), history(ADA_TIMES, ADA_LONG, ADA_TIMES_LATER));

  // A reload reads the merged file back; menu shows Ada's standing from it.
  await page.evaluate(() => window.multiplication.saved());
  await page.reload();
  const menu = await signIn(page, (text) => typeKeys(page, text), "Ada", "Class 3B");
  assert.equal(standing(menu, "Do it yourself"), "done well, 10 of 10");
  assert.equal(standing(menu, "Answers Only"), "practised, 3 of 4");
  assert.deepEqual(problems, []);
});

test("an upload no lesson could have written is refused, naming the record or line", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.goto(url);
  await page.evaluate(() => { document.getElementById("teacher").open = true; });
  await upload(page, [["scores.DAT", ADA + BEN], ["history.csv", history(ADA_TIMES)]], "replace");

  const refused = [
    ["a torn record", "scores.DAT", ADA + BEN.slice(0, 30), /not made of 54-character records/],
    ["letters among the results", "scores.DAT", record("Class 3B", "Cy", "12ab" + "0".repeat(28)), /record 1 has results that are not digits/],
    ["a control character in a name", "scores.DAT", BEN + record("Class\t3B", "Cy", "0".repeat(32)), /record 2 has a name or class that is not text/],
    ["nothing", "scores.DAT", "", /the file is empty/],
    ["9 right of 5", "scores.DAT", BEN + record("Class 3B", "Cy", "0".repeat(12) + "0509" + "0".repeat(16)),
     /record 2 has more right than problems \(9 of 5\)/],
    ["a blank name", "scores.DAT", record("Class 3B", "", "0".repeat(32)), /record 1 has a blank class or name/],
    ["a blank class", "scores.DAT", BEN + record("", "Cy", "0".repeat(32)), /record 2 has a blank class or name/],
    ["a history line with more right than problems", "history.csv",
     history(ADA_LONG, line("2026-12-18T11:00:00+01:00", "Cy", "longprod", "Answers Only", 3, 4)),
     /line 3 is not a lesson of a history\. The kept history is as it was/],
    ["a history line without its fields", "history.csv", history(ADA_LONG, "2026-12-18T11:00:00+01:00,Class 3B,Cy"),
     /line 3 is not a lesson of a history/],
  ];
  for (const [what, name, text, why] of refused) {
    const message = await upload(page, [[name, text]]);
    assert.match(message, new RegExp(`^${name.replace(".", "\\.")} was not taken: `), what);
    assert.match(message, why, what);
  }
  // Chromium takes only so many downloads from a page: the kept files are read once, after all.
  assert.equal(await downloadScores(page), ADA + BEN, "the kept scores");
  assert.equal(await downloadHistory(page), history(ADA_TIMES), "the kept history");
  assert.deepEqual(problems, []);
});
