// Multiplying Decimals, Answers Only: the child taps the arrows and Enter the moment "Move the
// decimal." shows, before the program has begun to watch the arrows. Every press must count
// once, as in the window: the point is judged, the step ends and the lesson goes on.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, showsBottomPrompt, typeKeys, waitForScreen } from "./harness.mjs";
import { row, signIn, waitForText } from "./flows.mjs";

const NAME = "Ada", CLASS = "Class 3B";
// How many more Lefts than the product's decimal places each problem gets.
const EXTRA_LEFTS = [0, 1, 0];
const RIGHT = EXTRA_LEFTS.filter((extra) => extra === 0).length;

// Waits in the page, frame by frame, for "Move the decimal." on text row 10 and reads at the
// same moment what the problem shows: the factors' decimal marks (colour 3 in this option)
// and how many digits the product has.
const waitForPointPrompt = (page) => page.waitForFunction(() => {
  const pixels = window.multiplication.frame().getContext("2d").getImageData(0, 0, 320, 200).data;
  const rgb = (x, y) => Array.from(pixels.subarray(4 * (320 * y + x), 4 * (320 * y + x) + 3)).join(",");
  const lit = (x, y) => rgb(x, y) !== "0,0,0";
  const white = (x, y) => rgb(x, y) === "255,255,255";
  const anyLit = (x0, y0, w, h) => {
    for (let y = y0; y < y0 + h; ++y) for (let x = x0; x < x0 + w; ++x) if (lit(x, y)) return true;
    return false;
  };
  if (!anyLit(0, 72, 136, 8)) return false;
  // A factor's mark for n places: a 3 x 3 square centred at (291 - 16n, row top + 10).
  const marks = (top, most) => Array.from({ length: most }, (_, i) => i + 1).filter((n) => white(291 - 16 * n, top + 10));
  // The product's k-th digit from the right stands at (295 - 16k, 137).
  const length = [1, 2, 3, 4, 5, 6].filter((k) => anyLit(297 - 16 * k, 139, 10, 10)).length;
  return { top: marks(64, 4), bottom: marks(80, 2), length };
}, null, { polling: "raf", timeout: 60_000 });

// A text row left of the board's digits, which read as other characters.
const leftOf = (screen, r) => row(screen, r).slice(0, 24).trim();

// The product row's point marks (colour 2, the square centred at (293 - 16n, 147)), by position.
const pointsShown = (screen, length) =>
  Array.from({ length: length + 1 }, (_, n) => n).filter((n) => screen[147 * 320 + 293 - 16 * n] === 2);

test("arrows and Enter pressed as soon as the point is asked for all count", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, NAME, CLASS);
  await press("3");
  await waitForText(page, "3. Answers only");
  await waitForText(page, "Your choice? (1-3)");
  await press("3");
  await waitForText(page, "How many problems (3-20)?");
  await press(`${EXTRA_LEFTS.length}\r`);

  for (const [k, extra] of EXTRA_LEFTS.entries()) {
    const { top, bottom, length } = await (await waitForPointPrompt(page)).jsonValue();
    const seen = Date.now();
    assert.equal(top.length, 1, `problem ${k + 1}: one mark in the upper factor`);
    assert.equal(bottom.length, 1, `problem ${k + 1}: one mark in the lower factor`);
    const places = top[0] + bottom[0];
    // One Left too many cannot go past the first digit: then one too few is the wrong answer.
    const lefts = extra && places === length ? places - 1 : places + extra;
    for (let i = 0; i < lefts; ++i) await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Enter");
    const pressedIn = Date.now() - seen;

    const judged = await waitForScreen(page, `problem ${k + 1} judged (${lefts} Lefts, ${places} places, pressed in ${pressedIn} ms)`,
                                       (screen) => showsBottomPrompt(screen, 46));
    assert.equal(leftOf(judged, 10), "Move the decimal.");
    assert.deepEqual(pointsShown(judged, length), [lefts], `problem ${k + 1}: the point moved once a Left`);
    if (lefts === places) {
      assert.ok(leftOf(judged, 18).includes(`, ${NAME}!`), `problem ${k + 1}: ${leftOf(judged, 18)}`);
    } else {
      assert.equal(leftOf(judged, 18), `There are ${places} decimal`);
      assert.equal(leftOf(judged, 19), "places in the problem.");
    }
    // The program watches the arrows half a second after the prompt; keys that came later
    // would pass on the old fault too.
    assert.ok(pressedIn < 400, `problem ${k + 1}: the keys took ${pressedIn} ms`);
    await press(" ");
  }

  const end = await waitForText(page, "What do you want to do?");
  const closing = [10, 11].map((r) => row(end, r).trim()).filter(Boolean).join(" ");
  assert.equal(closing, `You got ${RIGHT} right in ${EXTRA_LEFTS.length} problems, ${NAME}.  That's ${Math.round(100 * RIGHT / EXTRA_LEFTS.length)}%.`);
  assert.deepEqual(problems, []);
});
