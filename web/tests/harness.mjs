// What every browser test needs: the built site served on the loopback address, Debian's
// Chromium driven headless by playwright-core, the page's screen read from its canvas, and
// the headless platform's reference screens and readers (web_reference).
import { spawnSync } from "node:child_process";
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serveSite as serveFolder } from "../serve.mjs";

export const SITE = resolve(process.env.WEB_SITE ?? "../build-web/site");
export const REFERENCE = resolve(process.env.WEB_REFERENCE ?? "../build/bin/web_reference");
const WAIT_MS = 60_000;

// Chromium from a setting or from PATH; the tests never download a browser.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(delimiter))
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  throw new Error("no Chromium on PATH (set CHROMIUM to its path)");
}

// The site on 127.0.0.1 at a free port.
export const serveSite = (root = SITE) => serveFolder(root, 0);

export const CHROMIUM_ARGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--autoplay-policy=no-user-gesture-required"];

// Debian's Chromium, headless, with the flags that keep it off the network.
export const launchChromium = () =>
  chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS, timeout: WAIT_MS });

// The served site and a browser; close() ends both whatever happened before.
export async function openSite(t, contextOptions = {}) {
  const server = await serveSite();
  let browser = null;
  const close = async () => {
    if (browser) await browser.close().catch(() => {});
    browser = null;
    await new Promise((ok) => server.close(ok));
    server.closeAllConnections?.();
  };
  try {
    browser = await launchChromium();
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true,
                                               ...contextOptions });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    t?.after?.(close);
    return { server, url: server.url, browser, context, page, problems, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// The four colours a screen may show, by "r,g,b", as the numbers the programs draw with.
// Any other colour reads as 9.
export const COLOUR_NUMBERS = { "0,0,0": 0, "85,255,255": 1, "255,85,255": 2, "255,255,255": 3 };

// The page's screen as 64000 colour numbers, read from the canvas.
export async function screenOf(page) {
  const values = await page.evaluate((colours) => {
    // The frame at its own 320 x 200, before the page scales it for the device.
    const canvas = window.multiplication.frame();
    const rgba = canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
    const out = new Array(320 * 200);
    for (let i = 0; i < out.length; ++i) {
      const key = `${rgba[4 * i]},${rgba[4 * i + 1]},${rgba[4 * i + 2]}`;
      out[i] = key in colours ? colours[key] : 9;
    }
    return out;
  }, COLOUR_NUMBERS);
  return Uint8Array.from(values);
}

// Polls the canvas until `seen(screen)` holds; fails with what the screen last read.
export async function waitForScreen(page, what, seen, timeout = WAIT_MS) {
  const until = Date.now() + timeout;
  let screen;
  for (;;) {
    screen = await screenOf(page);
    if (await seen(screen)) return screen;
    if (Date.now() > until) throw new Error(`waited ${timeout / 1000} s for ${what}; the screen reads:\n${textOf(screen)}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

function withScreenFile(screen, run) {
  const dir = mkdtempSync(join(tmpdir(), "web-screen-"));
  try {
    const file = join(dir, "page.screen");
    writeFileSync(file, screen);
    return run(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function reference(args) {
  const r = spawnSync(REFERENCE, args, { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`web_reference ${args[0]} failed: ${r.stderr}`);
  return r.stdout;
}

// The screen's text grid, one line a row (rows 1 to 25).
export const textOf = (screen) => withScreenFile(screen, (f) => reference(["text", f]));
export const rowsOf = (screen) => textOf(screen).split("\n").map((line) => line.replace(/^ *[0-9]+\|/, ""));
export const hasText = (screen, needle) => textOf(screen).includes(needle);
// Big digits 16 pixels apart, the leftmost cell at (x, y).
export const digitsOf = (screen, x, y, count) => withScreenFile(screen, (f) => reference(["digits", f, x, y, count]).trim());

// The headless platform's opening, sign-in and menu screens for the same name and class.
export function referenceScreens(name, className) {
  const dir = mkdtempSync(join(tmpdir(), "web-reference-"));
  try {
    reference(["screens", dir, name, className]);
    const read = (n) => new Uint8Array(readFileSync(join(dir, `${n}.screen`)));
    return { opening: read("opening"), signin: read("signin"), menu: read("menu") };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The notes the headless platform sounds for a tune: start, length (seconds), frequency.
export function referenceTune(tune) {
  return reference(["tune", tune]).trim().split("\n").map((line) => {
    const [start, length, frequency] = line.split(" ").map(Number);
    return { start, length, frequency };
  });
}

export function samePixels(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// How many pixels differ, for a failure message.
export function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) n += a[i] !== b[i];
  return n;
}

// Types text as keys, one by one, as a child would.
export async function typeKeys(page, text) {
  for (const c of text) {
    if (c === "\r") await page.keyboard.press("Enter");
    else if (c === "\x1b") await page.keyboard.press("Escape");
    else if (c === " ") await page.keyboard.press("Space");
    else await page.keyboard.type(c);
  }
}

// Whether the bottom prompt (the key picture) stands at (x, y).
export const showsBottomPrompt = (screen, x, y = 171) =>
  withScreenFile(screen, (f) => reference(["prompt", f, x, y]).trim() === "yes");
