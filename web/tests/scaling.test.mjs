// The screen is drawn at a whole number of device pixels a screen pixel and a screen row,
// at every device pixel ratio, with tall pixels or square ones: no row shows taller than
// another, and the browser scales nothing after the page.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite } from "./harness.mjs";
import { waitForText } from "./flows.mjs";

// The shown canvas read back: its size, its size on the device, and whether each of its
// pixels is the frame's pixel at (x / across, y / down).
function shownAgainstFrame() {
  const shown = document.getElementById("screen"), frame = window.multiplication.frame();
  const box = shown.getBoundingClientRect();
  const w = shown.width, h = shown.height, across = w / 320, down = h / 200;
  const big = shown.getContext("2d").getImageData(0, 0, w, h).data;
  const small = frame.getContext("2d").getImageData(0, 0, 320, 200).data;
  let wrong = 0;
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const a = 4 * (y * w + x), b = 4 * (Math.floor(y / down) * 320 + Math.floor(x / across));
      if (big[a] !== small[b] || big[a + 1] !== small[b + 1] || big[a + 2] !== small[b + 2]) ++wrong;
    }
  return { w, h, across, down, wrong, deviceWidth: box.width * devicePixelRatio, deviceHeight: box.height * devicePixelRatio };
}

const RATIOS = [1, 1.5, 2, 3];

test("every screen row is the same number of device pixels high", async (t) => {
  const { browser, url, close } = await openSite(t);
  for (const ratio of RATIOS) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: ratio });
    try {
      const page = await context.newPage();
      await page.goto(url);
      await waitForText(page, "What is your first name?");
      for (const tall of [true, false]) {
        const pressed = await page.locator("#shape").getAttribute("aria-pressed");
        if ((pressed === "true") !== tall) await page.locator("#shape").click();
        const r = await page.evaluate(shownAgainstFrame);
        const what = `${ratio}x, ${tall ? "tall" : "square"} pixels: ${JSON.stringify(r)}`;
        assert.ok(Number.isInteger(r.across) && r.across >= 1 && Number.isInteger(r.down), what);
        assert.ok(tall ? r.down > r.across : r.down === r.across, what);
        if (tall) assert.ok(r.down / r.across >= 1.1 && r.down / r.across <= 1.5, what);
        assert.equal(r.wrong, 0, what);
        assert.ok(Math.abs(r.deviceWidth - r.w) < 0.5 && Math.abs(r.deviceHeight - r.h) < 0.5, what);
      }
    } finally {
      await context.close();
    }
  }
  await close();
});
