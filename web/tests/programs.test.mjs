// menu hands over to every program of the package in the same page, and the package ends
// (and starts again) as "Exit" ends it in a window.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, typeKeys } from "./harness.mjs";
import { signIn, waitForText } from "./flows.mjs";

const PROGRAMS = [
  ["1", "timesdrill", "4. Speed Drill"],
  ["2", "longprod", "larger number? (2-4)"],
  ["3", "pointprod", "3. Answers only"],
  ["4", "factsheet", "Your printer must be on"],
  ["5", "prodsheet", "This program makes Multiplication"],
  ["6", "myfacts", "1. Practice"],
];

test("menu starts every program in the page, and Exit ends the package", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  for (const [choice, program, first] of PROGRAMS) {
    await page.goto(url);
    await signIn(page, press, "Kim", "Room 4");
    await press(choice);
    await waitForText(page, first);
    assert.equal(await page.evaluate(() => window.multiplication.program()), program);
  }

  await page.goto(url);
  await signIn(page, press, "Kim", "Room 4");
  await press("7");
  await waitForText(page, "What is your first name?");
  await signIn(page, press, "Lee", "Room 5");
  await press("8");
  await page.locator("#ended").waitFor();
  await page.locator("#start-again").click();
  await waitForText(page, "What is your first name?");
  assert.equal(await page.evaluate(() => window.multiplication.program()), "menu");
  assert.deepEqual(problems, []);
});
