// A static server of the built site on the loopback address, for a teacher to try the
// site and for the tests:  node serve.mjs <site folder> [port]
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

// Serves `root` on 127.0.0.1 at `port` (0: any free one); `server.url` is its address.
export async function serveSite(root, port = 0) {
  root = resolve(root);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      return response.writeHead(400).end();
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(root + sep) || (request.method !== "GET" && request.method !== "HEAD"))
      return response.writeHead(404).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
                                "Cache-Control": "no-cache" });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((ok, fail) => server.once("error", fail).listen(port, "127.0.0.1", ok));
  server.url = `http://127.0.0.1:${server.address().port}/`;
  return server;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const server = await serveSite(process.argv[2] ?? "../build-web/site", Number(process.argv[3] ?? 8080));
  console.log(`The package is at ${server.url} (Ctrl+C ends the server)`);
}
