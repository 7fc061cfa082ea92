// The page shows the same pixels as the headless platform for the same keys: the opening
// screen start hands over, menu's sign-in, and menu's list of programs.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  COLOUR_NUMBERS, differingPixels, openSite, referenceScreens, samePixels, textOf, typeKeys, waitForScreen,
} from "./harness.mjs";

const NAME = "Ada", CLASS = "Class 3B";

// Every frame the page draws, as colour numbers, caught where it reaches the canvas.
function recordFrames(colours) {
  window.shownFrames = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const out = new Array(image.width * image.height);
    for (let i = 0; i < out.length; ++i) {
      const d = image.data;
      const key = `${d[4 * i]},${d[4 * i + 1]},${d[4 * i + 2]}`;
      out[i] = key in colours ? colours[key] : 9;
    }
    window.shownFrames.push(out);
    return put.call(this, image, ...rest);
  };
}

test("opening, sign-in and menu screens are the headless platform's pixels", async (t) => {
  const expected = referenceScreens(NAME, CLASS);
  const { page, url, problems } = await openSite(t);
  await page.addInitScript(recordFrames, COLOUR_NUMBERS);
  await page.goto(url);

  const signin = await waitForScreen(page, "the sign-in", (s) => samePixels(s, expected.signin)).catch((e) => e);
  assert.ok(!(signin instanceof Error), `the sign-in differs: ${signin.message}`);
  // start hands over at once; its last frame is the opening screen menu starts from.
  const frames = await page.evaluate(() => window.shownFrames);
  const opening = frames.findIndex((f) => samePixelsOf(f));
  function samePixelsOf(f) { return f.length === expected.opening.length && f.every((v, i) => v === expected.opening[i]); }
  assert.ok(opening >= 0, `no frame of the ${frames.length} shown is the opening screen; the closest differs in ` +
    `${Math.min(...frames.map((f) => differingPixels(f, expected.opening)))} pixels`);

  await typeKeys(page, `${NAME}\r${CLASS}\r`);
  const menu = await waitForScreen(page, "the menu's list", (s) => textOf(s).includes("Your choice? (1-8)"));
  assert.equal(differingPixels(menu, expected.menu), 0, `the menu differs:\n${textOf(menu)}`);
  assert.equal(await page.evaluate(() => window.multiplication.program()), "menu");

  // Nothing is drawn again while the program waits for a key.
  const shown = await page.evaluate(() => window.shownFrames.length);
  await page.waitForTimeout(1000);
  assert.equal(await page.evaluate(() => window.shownFrames.length), shown, "frames drawn at a key prompt");
  assert.deepEqual(problems, []);
});

// A screen reader hears the question and what the child typed, from a polite live region.
test("a live region reads the current prompt and the child's typing", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.goto(url);
  const region = page.locator("#spoken");
  assert.equal(await region.getAttribute("aria-live"), "polite");
  assert.equal(await region.getAttribute("role"), "status");
  const says = (text) => page.waitForFunction((t) => document.getElementById("spoken").textContent.includes(t), text,
                                              { timeout: 60_000 });
  await says("What is your first name?");
  await typeKeys(page, "Kim");
  await says("Kim_");
  assert.ok(!(await region.textContent()).includes("What is your first name?"), "only what changed is read again");
  await typeKeys(page, "\r");
  await says("What is your class?");
  assert.deepEqual(problems, []);
});
