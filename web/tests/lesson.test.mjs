// A child plays an answers-only long multiplication lesson of three problems with the keys
// (two right, one wrong); the record reaches scores.DAT, which the teacher downloads from
// the page, and the standing is still on the menu after the page is loaded again.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, typeKeys } from "./harness.mjs";
import { backToMenu, downloadScores, playAnswersOnly, signIn, standing } from "./flows.mjs";

const NAME = "Ada", CLASS = "Class 3B";

// A record as the file keeps it: the class and name blank-padded, then the 32 digits.
const record = (className, name, results) => className.padEnd(15) + name.padEnd(7) + results;

test("an answers-only lesson is recorded, downloaded and still shown after a reload", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, NAME, CLASS);

  const { closing } = await playAnswersOnly(page, press, { larger: 3, smaller: 2, answers: [true, true, false], name: NAME });
  assert.equal(closing, `You got 2 right in 3 problems, ${NAME}.  That's 67%.`);
  const menu = await backToMenu(page, press);
  assert.equal(standing(menu, "Answers Only"), "practised, 2 of 3");
  assert.equal(standing(menu, "Step-by-Step"), "not tried yet");

  // Long Multiplication's second scored mode holds problems 03, right 02.
  assert.equal(await downloadScores(page), record(CLASS, NAME, "000000000000" + "0302" + "0".repeat(16)));

  await page.evaluate(() => window.multiplication.saved());
  await page.reload();
  const again = await signIn(page, press, NAME, CLASS);
  assert.equal(standing(again, "Answers Only"), "practised, 2 of 3");
  assert.deepEqual(problems, []);
});
