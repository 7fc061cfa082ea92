// The notes of a tune reach Web Audio at the times and pitches the headless platform gives
// them: a right answer's praise tune, caught where the page schedules its oscillators.
import assert from "node:assert/strict";
import { test } from "node:test";
import { digitsOf, openSite, referenceTune, showsBottomPrompt, typeKeys, waitForScreen } from "./harness.mjs";
import { signIn, waitForText } from "./flows.mjs";

const PRAISE = "mb L30 n35n40n45n40n45";

// Every oscillator the page starts: its frequency, and its start and stop in audio time.
function recordOscillators() {
  window.scheduledNotes = [];
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () {
    const tone = create.call(this);
    const note = {};
    const start = tone.start, stop = tone.stop;
    tone.start = function (at) {
      Object.assign(note, { frequency: tone.frequency.value, start: at, wave: tone.type });
      window.scheduledNotes.push(note);
      return start.call(this, at);
    };
    tone.stop = function (at) {
      if (note.stop === undefined) note.stop = at;
      return stop.call(this, at);
    };
    return tone;
  };
}

test("a right answer's praise tune is scheduled at its notes' times", async (t) => {
  const expected = referenceTune(PRAISE);
  assert.equal(expected.length, 5);
  const { page, url, problems } = await openSite(t);
  const press = (text) => typeKeys(page, text);
  await page.addInitScript(recordOscillators);
  await page.goto(url);
  await signIn(page, press, "Kim", "Room 4");
  await press("2");
  await waitForText(page, "larger number? (2-4)");
  await press("2");
  await waitForText(page, "smaller number? (1-2)");
  await press("1");
  await waitForText(page, "Your choice? (1-4)");
  await press("4");
  await waitForText(page, "How many problems (3-20)?");
  await press("3\r");
  const s = await waitForScreen(page, "the first problem", (screen) => /^[0-9]{3}$/.test(
    digitsOf(screen, 261, 64, 2) + digitsOf(screen, 277, 80, 1)));
  const product = Number(digitsOf(s, 261, 64, 2)) * Number(digitsOf(s, 277, 80, 1));
  await page.evaluate(() => { window.scheduledNotes.length = 0; });
  await press(String(product));
  await waitForScreen(page, "the judgement", (screen) => showsBottomPrompt(screen, 41));

  const notes = await page.evaluate(() => window.scheduledNotes.map(({ frequency, start, stop, wave }) =>
    ({ frequency, start, stop, wave })));
  // The praise tune's five notes, in order, wherever they stand among the others.
  const first = notes.findIndex((n, i) => expected.every((e, k) => Math.abs((notes[i + k]?.frequency ?? 0) - e.frequency) < 0.01));
  assert.ok(first >= 0, `no praise tune among ${JSON.stringify(notes)}`);
  const played = notes.slice(first, first + expected.length);
  for (const [k, note] of played.entries()) {
    assert.equal(note.wave, "square");
    const due = expected[k].start - expected[0].start, at = note.start - played[0].start;
    assert.ok(Math.abs(at - due) < 0.002, `note ${k + 1} starts ${at.toFixed(4)} s after the first, not ${due.toFixed(4)} s`);
    assert.ok(Math.abs(note.stop - note.start - expected[k].length) < 0.002,
      `note ${k + 1} sounds ${(note.stop - note.start).toFixed(4)} s, not ${expected[k].length.toFixed(4)} s`);
  }
  assert.deepEqual(problems, []);
});

// The audio context sleeps between notes: suspended once nothing is due, running again for
// the next note, which is then started on a running clock.
test("the AudioContext is suspended between notes and runs for each", async (t) => {
  const { page, url, problems } = await openSite(t);
  await page.addInitScript(() => {
    window.beepStates = [];
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      window.soundContext = this;
      const tone = create.call(this);
      const start = tone.start;
      tone.start = function (...args) {
        window.beepStates.push(tone.context.state);
        return start.apply(this, args);
      };
      return tone;
    };
  });
  await page.goto(url);
  await waitForText(page, "What is your first name?");
  const cdp = await page.context().newCDPSession(page);
  // A letter with no plain form: a refusing beep.
  const refused = async () => {
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: "\u044f", text: "\u044f" });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "\u044f" });
  };
  for (let beep = 1; beep <= 2; ++beep) {
    await refused();
    await page.waitForFunction((n) => window.beepStates.length >= n, beep, { timeout: 60_000 });
    await page.waitForFunction(() => window.soundContext.state === "suspended", null, { timeout: 60_000 });
  }
  assert.deepEqual(await page.evaluate(() => window.beepStates), ["running", "running"]);
  await cdp.detach();
  assert.deepEqual(problems, []);
});
