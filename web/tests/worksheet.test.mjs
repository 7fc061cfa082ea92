// A teacher prints a multiplication facts sheet; the page offers it as a PDF, which is
// read back with poppler: two pages, 72 different facts, every answer right.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { openSite, showsBottomPrompt, typeKeys, waitForScreen, rowsOf } from "./harness.mjs";
import { signIn, waitForText } from "./flows.mjs";

const waitForPrompt = (page, needle) => waitForScreen(page, `"${needle}" with the bottom prompt`,
  (s) => rowsOf(s).some((l) => l.includes(needle)) && showsBottomPrompt(s, 40, 177));

const words = (line) => line.trim().split(/\s+/).filter(Boolean);
const allMatch = (ws, count, shape) => ws.length === count && ws.every((w) => shape.test(w));

// The facts of the sheet page: a line of 8 digits over a line of 8 digits over 8 bars.
function factsOf(lines) {
  const facts = [];
  for (let i = 0; i + 2 < lines.length; ++i) {
    const top = words(lines[i]), bottom = words(lines[i + 1]);
    if (allMatch(top, 8, /^[0-9]$/) && allMatch(bottom, 8, /^[0-9]$/) && allMatch(words(lines[i + 2]), 8, /^--$/)) {
      top.forEach((a, j) => facts.push([Number(a), Number(bottom[j])]));
      i += 2;
    }
  }
  return facts;
}

test("a facts worksheet comes as a two-page PDF with 72 different facts and their answers", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, "Mr Lee", "Teachers");
  const screenBefore = await page.locator("#screen").boundingBox();
  await press("4");
  await waitForPrompt(page, "Your printer must be on");
  await press(" ");
  await waitForText(page, "Your choice (1-3)");
  await press("1");
  await waitForPrompt(page, "will have 72 problems");
  await press(" ");
  // The screen says where the worksheet is, as the window says where it saved it; the
  // notice stands over the printer's warning until the next key.
  await waitForPrompt(page, "Ready: see Worksheets beside the");

  const job = page.locator("#worksheet-list li").first();
  await job.waitFor();
  const listed = await job.textContent();
  // The list stands beside the screen, which keeps its size.
  const screen = await page.locator("#screen").boundingBox(), list = await page.locator("#worksheets").boundingBox();
  assert.deepEqual(screen, screenBefore, "a listed worksheet left the screen as it was");
  assert.ok(list.x >= screen.x + screen.width - 1 || list.y >= screen.y + screen.height - 1,
            `the list covers the screen: ${JSON.stringify({ screen, list })}`);
  assert.match(listed, /^factsheet-\d{8}-\d{6}\.pdf \(2 pages\)/);
  const [download] = await Promise.all([page.waitForEvent("download"), job.getByRole("button", { name: "Download" }).click()]);
  assert.match(download.suggestedFilename(), /^factsheet-\d{8}-\d{6}\.pdf$/);
  const pdf = await download.path();
  if (process.env.KEEP_PDF) await download.saveAs(process.env.KEEP_PDF);  // to look at, as a teacher would

  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  assert.match(info, /Pages:\s+2\n/);
  assert.match(info, /Page size:\s+612 x 792 pts \(letter\)/);
  const [sheet, answers] = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" }).split("\f");
  // The titles are printed double width: their blanks are wide too.
  assert.match(sheet, /^ *MULTIPLICATION +FACTS +WORKSHEET *$/m);
  assert.match(answers, /^ *MULTIPLICATION +FACTS +ANSWERS *$/m);

  const facts = factsOf(sheet.split("\n"));
  assert.equal(facts.length, 72, `facts on the sheet page:\n${sheet}`);
  assert.equal(new Set(facts.map(([a, b]) => `${a}x${b}`)).size, 72, "no fact twice");
  const products = answers.split("\n").filter((l) => allMatch(words(l), 8, /^[0-9]{1,2}$/)).flatMap(words).map(Number);
  assert.deepEqual(products, facts.map(([a, b]) => a * b), "the answers, in the order of the facts");

  // A reload lists the worksheet again, and it still downloads.
  await page.evaluate(() => window.multiplication.saved());
  await page.reload();
  const again = page.locator("#worksheet-list li").first();
  await again.waitFor();
  assert.equal(await again.textContent(), listed);
  const [later] = await Promise.all([page.waitForEvent("download"), again.getByRole("button", { name: "Download" }).click()]);
  assert.match(execFileSync("pdfinfo", [await later.path()], { encoding: "utf8" }), /Pages:\s+2\n/);
  assert.deepEqual(problems, []);
});
