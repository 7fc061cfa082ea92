// The teacher brings a scores.DAT to the page: a whole one is merged with the kept scores
// (or put in their place) and menu shows it; a damaged one is refused with a message and
// the kept file stays as it was.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, typeKeys } from "./harness.mjs";
import { downloadScores, signIn, standing } from "./flows.mjs";

const record = (className, name, results) => className.padEnd(15) + name.padEnd(7) + results;
// Times Tables "Do it yourself" 10 of 9, Long Multiplication "Answers Only" 4 of 3.
const ADA = record("Class 3B", "Ada", "1009" + "0".repeat(8) + "0403" + "0".repeat(16));
const ADA_LATER = record("Class 3B", "Ada", "1010" + "0".repeat(28));
const BEN = record("Class 3B", "Ben", "0".repeat(32));

async function upload(page, name, text, mode = "merge") {
  await page.locator("#upload-mode").selectOption(mode);
  await page.locator("#upload-scores").setInputFiles({ name, mimeType: "application/octet-stream",
                                                       buffer: Buffer.from(text, "latin1") });
  return page.locator("#scores-message").textContent();
}

const messageAfter = async (page, run) => {
  await page.evaluate(() => { document.getElementById("scores-message").textContent = ""; });
  await run();
  await page.waitForFunction(() => document.getElementById("scores-message").textContent !== "");
  return page.locator("#scores-message").textContent();
};

test("an uploaded scores.DAT is merged or replaces the kept one; a damaged one is refused", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.goto(url);
  await page.evaluate(() => { document.getElementById("teacher").open = true; });

  assert.match(await messageAfter(page, () => upload(page, "scores.DAT", ADA, "replace")), /^Restored: 1 students kept/);
  assert.equal(await downloadScores(page), ADA);
  assert.match(await messageAfter(page, () => upload(page, "scores.DAT", ADA_LATER + BEN)), /^Merged: 2 students kept/);
  assert.equal(await downloadScores(page), ADA_LATER + BEN, "Ada's record replaced in place, Ben's added");

  const damaged = [
    ["a torn record", ADA_LATER + BEN.slice(0, 30), /not made of 54-character records/],
    ["letters among the results", record("Class 3B", "Cy", "12ab" + "0".repeat(28)), /record 1 has results that are not digits/],
    ["a control character in a name", BEN + record("Class\t3B", "Cy", "0".repeat(32)), /record 2 has a name or class that is not text/],
    ["nothing", "", /the file is empty/],
  ];
  for (const [what, text, why] of damaged) {
    const message = await messageAfter(page, () => upload(page, "broken.DAT", text));
    assert.match(message, why, what);
    assert.match(message, /The kept scores are as they were/, what);
    assert.equal(await downloadScores(page), ADA_LATER + BEN, `the kept file after ${what}`);
  }

  // A reload reads the merged file back; menu shows Ada's standing from it.
  await page.evaluate(() => window.multiplication.saved());
  await page.reload();
  const menu = await signIn(page, (text) => typeKeys(page, text), "Ada", "Class 3B");
  assert.equal(standing(menu, "Do it yourself"), "done well, 10 of 10");
  assert.equal(standing(menu, "Answers Only"), "not tried yet");
  assert.deepEqual(problems, []);
});
