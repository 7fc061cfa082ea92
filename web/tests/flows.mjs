// The steps the browser tests share: sign in at menu, pick a program, and play an
// answers-only long multiplication lesson with whatever presses keys (the keyboard, or the
// on-screen keys of a touch screen).
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { digitsOf, rowsOf, showsBottomPrompt, waitForScreen } from "./harness.mjs";

export const row = (screen, r) => rowsOf(screen)[r - 1] ?? "";
const left = (screen, r, last) => row(screen, r).slice(0, last).trimEnd();
export const waitForText = (page, needle) =>
  waitForScreen(page, `"${needle}"`, (s) => rowsOf(s).some((line) => line.includes(needle)));

// `press(text)` types each character of text as one key ("\r" Enter, " " Space).
export async function signIn(page, press, name, className) {
  await waitForText(page, "What is your first name?");
  await press(`${name}\r`);
  await waitForText(page, "What is your class?");
  await press(`${className}\r`);
  return waitForText(page, "Your choice? (1-8)");
}

// The larger number's digits stand 16 pixels apart, its ones digit at x = 277.
const leftDigitX = (count) => 293 - 16 * count;

// Long Multiplication, Answers Only, `answers.length` problems of a `larger`-digit number
// times a `smaller`-digit one; answers[k] says whether problem k is answered right.
// Returns the lesson's closing sentence.
export async function playAnswersOnly(page, press, { larger, smaller, answers, name }) {
  await press("2");
  await waitForText(page, "larger number? (2-4)");
  await press(String(larger));
  await waitForText(page, "smaller number? (1-2)");
  await press(String(smaller));
  await waitForText(page, "Your choice? (1-4)");
  await press("4");
  await waitForText(page, "How many problems (3-20)?");
  await press(`${answers.length}\r`);

  const products = [];
  for (const [k, right] of answers.entries()) {
    const what = `problem ${k + 1} with its factors`;
    const s = await waitForScreen(page, what, (screen) => left(screen, 12, 28) === " Your answer:" &&
      left(screen, 9, 28) === "" && !showsBottomPrompt(screen, 41) &&
      /^[0-9]+$/.test(digitsOf(screen, leftDigitX(larger), 64, larger) + digitsOf(screen, leftDigitX(smaller), 80, smaller)));
    const a = Number(digitsOf(s, leftDigitX(larger), 64, larger));
    const b = Number(digitsOf(s, leftDigitX(smaller), 80, smaller));
    const product = a * b;
    products.push(product);
    const wrong = product % 10 === 9 ? product - 1 : product + 1;
    await press(String(right ? product : wrong));
    const judged = await waitForScreen(page, `problem ${k + 1} judged`, (screen) => showsBottomPrompt(screen, 41));
    if (right) assert.ok(left(judged, 9, 28).includes(`, ${name}!`), `problem ${k + 1}: ${row(judged, 9)}`);
    else assert.equal(left(judged, 9, 28), ` The answer is ${product}.`);
    await press(" ");
  }
  const end = await waitForText(page, "What do you want to do?");
  await waitForText(page, "Your choice? (1-4)");
  const closing = [10, 11].map((r) => row(end, r).trim()).filter(Boolean).join(" ");
  return { closing, products };
}

// From a lesson's end menu back to menu's list: "Play another game."
export async function backToMenu(page, press) {
  await press("2");
  return waitForText(page, "Your choice? (1-8)");
}

// The standing menu shows beside a scored mode, e.g. "practised, 2 of 3".
export function standing(screen, mode) {
  const line = rowsOf(screen).find((l) => l.includes(mode));
  assert.ok(line, `no "${mode}" on the menu`);
  return line.slice(20, 39).trim();  // column 40 holds the box around the list
}

// scores.DAT as the teacher downloads it from the page.
export async function downloadHistory(page) {
  await page.evaluate(() => { document.getElementById("teacher").open = true; });
  const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#download-history").click()]);
  assert.equal(download.suggestedFilename(), "history.csv");
  return (await readFile(await download.path())).toString("utf8");
}

export async function downloadScores(page) {
  await page.evaluate(() => { document.getElementById("teacher").open = true; });
  const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#download-scores").click()]);
  assert.equal(download.suggestedFilename(), "scores.DAT");
  return (await readFile(await download.path())).toString("latin1");
}
