// On a tablet with no keyboard the on-screen keys play a whole lesson: the child signs in
// with the letter keys, picks Long Multiplication and answers three problems with taps.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite } from "./harness.mjs";
import { backToMenu, playAnswersOnly, signIn, standing } from "./flows.mjs";

const TABLET = { viewport: { width: 768, height: 1024 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const NAMED = { "\r": "Enter", " ": " ", "\x1b": "Escape", "\b": "Backspace" };

// Taps the on-screen key of each character; a capital is Shift, then its letter.
async function tapKeys(page, text) {
  for (const c of text) {
    let key = NAMED[c] ?? c;
    if (/[A-Z]/.test(c)) {
      await page.locator("#keys [data-shift]").tap();
      key = c.toLowerCase();
    }
    await page.locator(`#keys [data-key="${key}"]`).tap();
  }
}

test("the on-screen keys play an answers-only lesson on a touch screen", async (t) => {
  const { page, url, problems } = await openSite(t, TABLET);
  const tap = (text) => tapKeys(page, text);
  await page.goto(url);
  assert.ok(await page.locator("#keys").isVisible(), "the on-screen keys are shown on a touch screen");
  // The letters come with menu's sign-in, after start's opening screen: wait for them.
  await page.locator("#letter-rows").waitFor({ state: "visible", timeout: 60_000 });

  await signIn(page, tap, "Sam", "Room 4");
  const { closing } = await playAnswersOnly(page, tap, { larger: 2, smaller: 1, answers: [true, true, true], name: "Sam" });
  assert.equal(closing, "You got 3 right in 3 problems, Sam.  That's 100%.");
  assert.ok(!(await page.locator("#letter-rows").isVisible()), "a lesson shows only the keys it needs");
  const menu = await backToMenu(page, tap);
  assert.equal(standing(menu, "Answers Only"), "practised, 3 of 3");

  // The screen keeps its pixels square to the factor and inside the page beside the keys.
  const box = await page.locator("#screen").boundingBox();
  const keys = await page.locator("#keys").boundingBox();
  assert.ok(box.width <= 768 && box.y + box.height <= keys.y + 1, JSON.stringify({ box, keys }));
  assert.equal((box.width * 2) % 320, 0, "a whole number of device pixels a screen pixel");
  assert.deepEqual(problems, []);
});
