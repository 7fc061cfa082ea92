// Pictures of the page for the README, taken in headless Chromium: the menu on a desktop
// and a long multiplication problem on a tablet with the on-screen keys.
//   node screenshots.mjs <folder>
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { openSite, typeKeys } from "./tests/harness.mjs";
import { signIn, waitForText } from "./tests/flows.mjs";

const folder = resolve(process.argv[2] ?? "../docs/web");
mkdirSync(folder, { recursive: true });

async function desktop() {
  const site = await openSite(null, { viewport: { width: 1280, height: 800 } });
  try {
    const press = (text) => typeKeys(site.page, text);
    await site.page.goto(site.url);
    await signIn(site.page, press, "Ada", "Class 3B");
    await site.page.screenshot({ path: join(folder, "desktop.png") });
  } finally {
    await site.close();
  }
}

async function tablet() {
  const site = await openSite(null, { viewport: { width: 820, height: 1180 }, hasTouch: true, isMobile: true });
  try {
    const tap = async (text) => {
      for (const c of text) {
        if (/[A-Z]/.test(c)) await site.page.locator("#keys [data-shift]").tap();
        const key = { "\r": "Enter" }[c] ?? c.toLowerCase();
        await site.page.locator(`#keys [data-key="${key}"]`).tap();
      }
    };
    await site.page.goto(site.url);
    await signIn(site.page, tap, "Sam", "Room 4");
    await tap("2");
    await waitForText(site.page, "larger number? (2-4)");
    await tap("3");
    await waitForText(site.page, "smaller number? (1-2)");
    await tap("2");
    await waitForText(site.page, "Your choice? (1-4)");
    await tap("3");
    await waitForText(site.page, "How many problems (3-20)?");
    await tap("5\r");
    await waitForText(site.page, "Multiply");
    await site.page.screenshot({ path: join(folder, "tablet.png") });
  } finally {
    await site.close();
  }
}

await desktop();
await tablet();
console.log(`pictures in ${folder}`);
