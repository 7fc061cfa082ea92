// The child's keys reach the program as they do in the window: letters outside ASCII by
// their plain form, whatever the teacher did with the panel, and none typed on the ended
// screen for the next child.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, referenceScreens, samePixels, typeKeys, waitForScreen } from "./harness.mjs";
import { row, signIn, waitForText } from "./flows.mjs";

// The name as menu's answer field shows it while it is typed (row 14, from column 6).
const nameField = (screen) => row(screen, 14).slice(5, 13).trimEnd();
const waitForName = (page, shown) => waitForScreen(page, `the name field reading "${shown}"`, (s) => nameField(s) === shown);

// Each character as one key press of a layout that has it, as a keyboard sends it.
async function pressEach(page, text) {
  const cdp = await page.context().newCDPSession(page);
  for (const c of text) {
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: c, text: c, unmodifiedText: c });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: c });
  }
  await cdp.detach();
}

// Every beep the page sounds (800 Hz), caught where it starts its oscillators.
function countBeeps() {
  window.beeps = 0;
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () {
    const tone = create.call(this);
    const start = tone.start;
    tone.start = function (...args) {
      if (tone.frequency.value === 800) window.beeps += 1;
      return start.apply(this, args);
    };
    return tone;
  };
}

test("names outside ASCII are typed in their plain form, and a letter with none is refused", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.addInitScript(countBeeps);
  await page.goto(url);
  await waitForText(page, "What is your first name?");
  const cases = [["Zo\u00eb", "Zoe_"], ["Jos\u00e9", "Jose_"], ["S\u00f8ren", "Soren_"]];
  for (const [typed, shown] of cases) {
    await pressEach(page, typed);
    await waitForName(page, shown);
    for (let i = 0; i < shown.length - 1; ++i) await page.keyboard.press("Backspace");
    await waitForName(page, "_");
  }
  const beepsBefore = await page.evaluate(() => window.beeps);
  await pressEach(page, "\u042f\u043d\u0430");
  await page.waitForFunction((n) => window.beeps >= n + 3, beepsBefore);
  await pressEach(page, "Ana");
  await waitForName(page, "Ana_");
  assert.deepEqual(problems, []);
});

test("the teacher's panel gives the keys back when it is closed, and opens and closes by keyboard", async (t) => {
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await waitForText(page, "What is your first name?");
  const summary = page.locator("#teacher summary");
  const isOpen = () => page.evaluate(() => document.getElementById("teacher").open);

  // Opened and closed with the mouse: the child's keys still reach the name, Space too.
  await summary.click();
  assert.equal(await isOpen(), true);
  await summary.click();
  assert.equal(await isOpen(), false);
  await press("Kim Lee");
  await waitForName(page, "Kim Lee");
  assert.equal(await isOpen(), false, "Space did not reopen the panel");
  for (let i = 0; i < 4; ++i) await page.keyboard.press("Backspace");
  // Open with the mouse and left open: typing goes to the program all the same.
  await summary.click();
  await press("\r");
  await waitForText(page, "What is your class?");
  await summary.click();

  // F2 opens it with the focus inside, Tab moves among its controls, Esc leaves it.
  await page.keyboard.press("F2");
  assert.equal(await isOpen(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), "download-scores");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "download-history");
  await page.keyboard.press("Escape");
  assert.equal(await isOpen(), false);
  await press("Room 4\r");
  await waitForText(page, "Your choice? (1-8)");
  assert.deepEqual(problems, []);
});

test("keys typed on the ended screen do not reach the next child", async (t) => {
  const expected = referenceScreens("Ada", "Class 3B");
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.goto(url);
  await signIn(page, press, "Kim", "Room 4");
  await press("8");
  await page.locator("#ended").waitFor();
  assert.equal(await page.evaluate(() => document.activeElement.id), "start-again");
  await press("zzz");
  // Enter on the focused button starts again, as a click does.
  await page.keyboard.press("Enter");
  await waitForScreen(page, "the opening screen", (s) => samePixels(s, expected.opening));
  await press(" ");
  const signin = await waitForText(page, "What is your first name?");
  assert.equal(nameField(signin), "_");
  await press("Ann");
  await waitForName(page, "Ann_");
  assert.deepEqual(problems, []);
});
