// Once loaded, the site works without its server: the service worker keeps every file,
// the PDF maker among them, and the page names its manifest for installing.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openSite, typeKeys } from "./harness.mjs";
import { signIn } from "./flows.mjs";

test("the page starts again and makes PDFs with its server gone", async (t) => {
  const { page, url, server, problems } = await openSite(t);
  const requests = new Map();
  server.on("request", (request) => requests.set(request.url, (requests.get(request.url) ?? 0) + 1));
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  // The worker keeps what the page fetched instead of downloading it again. The browser
  // fetches the page's icon on its own, at times while the worker installs: it may come twice.
  const twice = [...requests].filter(([path, n]) => n > 1 && path !== "/sw.js" && path !== "/icon-192.png");
  assert.deepEqual(twice, [], `fetched more than once on the first visit: ${JSON.stringify([...requests])}`);
  assert.ok(requests.get("/jspdf.umd.min.js") === 1, "the PDF maker is kept too");
  const manifest = await page.evaluate(async () =>
    (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
  assert.equal(manifest.display, "standalone");
  assert.ok(manifest.icons.some((icon) => icon.sizes === "192x192"));

  await new Promise((ok) => server.close(ok) && server.closeAllConnections());
  await page.reload();
  const menu = await signIn(page, (text) => typeKeys(page, text), "Kim", "Room 4");
  assert.ok(menu.length === 64000);
  assert.equal(await page.evaluate(() => worksheetPdf.loadLibrary().then((lib) => typeof lib.jsPDF)), "function");
  assert.deepEqual(problems, []);
});
