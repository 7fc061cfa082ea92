// On a tablet with no keyboard the on-screen keys play a whole lesson: the child signs in
// with the letter keys, picks Long Multiplication and answers three problems with taps.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite } from "./harness.mjs";
import { backToMenu, playAnswersOnly, signIn, standing, waitForText } from "./flows.mjs";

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

const PHONE_ON_ITS_SIDE = { viewport: { width: 667, height: 375 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

// On a phone on its side the keys stand beside the screen, which keeps at least half the
// page's height; a yes-or-no question brings its Y and N keys, and takes them away after.
test("a phone on its side keeps the screen large, and a (Y/N) question shows Y and N", async (t) => {
  const { page, url, problems } = await openSite(t, PHONE_ON_ITS_SIDE);
  const tap = (text) => tapKeys(page, text);
  await page.goto(url);
  await page.locator("#letter-rows").waitFor({ state: "visible", timeout: 60_000 });

  async function screenKeepsItsRoom(what) {
    const box = await page.locator("#screen").boundingBox();
    const keys = await page.locator("#keys").boundingBox();
    const state = JSON.stringify({ what, box, keys });
    assert.ok(box.height >= 375 / 2, state);
    assert.ok(box.x + box.width <= keys.x + 1 || box.y + box.height <= keys.y + 1, `the keys cover the screen: ${state}`);
    assert.ok(keys.y >= 0 && keys.y + keys.height <= 375 + 1 && keys.x + keys.width <= 667 + 1, `keys off the page: ${state}`);
    return box;
  }
  await screenKeepsItsRoom("the sign-in, with the letters");
  await signIn(page, tap, "Sam", "Room 4");
  await tap("5");
  await waitForText(page, "This program makes Multiplication");
  await tap(" ");
  await waitForText(page, "In the large number? (2-5)");
  const yesNo = page.locator("#yes-no");
  assert.ok(!(await yesNo.isVisible()), "no Y or N for a digit");
  await tap("316");
  await yesNo.waitFor({ state: "visible", timeout: 60_000 });
  const before = await screenKeepsItsRoom("a yes-or-no question");
  await page.locator('#yes-no [data-key="y"]').tap();
  await waitForText(page, "Is this correct? (Y/N)");
  await page.locator('#yes-no [data-key="n"]').tap();
  // Answered no: the questions are asked again, from the first digit.
  await yesNo.waitFor({ state: "hidden", timeout: 60_000 });
  await waitForText(page, "In the large number? (2-5)");
  assert.deepEqual(await screenKeepsItsRoom("the questions again"), before);
  assert.deepEqual(problems, []);
});
