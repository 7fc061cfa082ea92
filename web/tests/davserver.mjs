// Debian's Apache httpd with mod_dav on 127.0.0.1, set up as a school would: the site at
// /multiplication/, class.json beside it and the class folder at /multiplication/class/
// with Dav On. A configuration and ServerRoot of its own in a temporary folder; stop() ends
// it, and a test that fails still ends it (`t.after`).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { randomUUID } from "node:crypto";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const HTTPD = process.env.APACHE2 ?? "/usr/sbin/apache2";
const MODULES = "/usr/lib/apache2/modules";
const WAIT_MS = 30_000;

// A port that nothing listens on now, below the kernel's ephemeral range: the browser tests
// run side by side, and another test's connections must not take the port while the server
// is down between a stop and a start.
function portRange() {
  try {
    const low = Number(readFileSync("/proc/sys/net/ipv4/ip_local_port_range", "utf8").trim().split(/\s+/)[0]);
    if (low > 12000) return [10000, low - 10000];
  } catch {}
  return [20000, 10000];
}

async function freePort() {
  const [low, count] = portRange();
  for (;;) {
    const port = low + Math.floor(Math.random() * count);
    const free = await new Promise((ok) => {
      const probe = createServer().once("error", () => ok(false)).listen(port, "127.0.0.1", () => probe.close(() => ok(true)));
    });
    if (free) return port;
  }
}

// refuse: an HTTP status (403, 507) that every PUT to the class folder is answered with.
function config(root, site, port, refuse, token) {
  const modules = ["mpm_event", "authz_core", "authz_host", "alias", "dir", "mime", "dav", "dav_fs", "rewrite"];
  return [
    `ServerRoot "${root}"`,
    `Listen 127.0.0.1:${port}`,
    "ServerName 127.0.0.1",
    `PidFile "${root}/httpd.pid"`,
    `ErrorLog "${root}/error.log"`,
    "LogLevel warn",
    ...modules.map((m) => `LoadModule ${m}_module ${MODULES}/mod_${m}.so`),
    "TypesConfig /etc/mime.types",
    "AddType application/wasm .wasm",
    "DirectoryIndex index.html",
    `DAVLockDB "${root}/davlock"`,
    `Alias /multiplication/class.json "${root}/class.json"`,
    // Answered by this server alone: another test's server on the port cannot pass for it.
    `Alias /ready-${token} "${root}/class.json"`,
    `Alias /multiplication/class/ "${root}/class/"`,
    `Alias /multiplication/ "${site}/"`,
    `<Directory "${site}">`, "  Require all granted", "</Directory>",
    `<Files "class.json">`, "  Require all granted", "</Files>",
    `<Location /multiplication/class/>`,
    "  Dav On",
    "  Require ip 127.0.0.1",
    ...(refuse ? ["  RewriteEngine On", "  RewriteCond %{REQUEST_METHOD} =PUT", `  RewriteRule ^ - [R=${refuse}]`] : []),
    "</Location>",
    // No listing of the children's folders: each child's own is found by its name.
    `<LocationMatch "^/multiplication/class/lessons/?$">`,
    "  <Limit PROPFIND>", "    Require all denied", "  </Limit>",
    "</LocationMatch>",
    "",
  ].join("\n");
}

// settings: what class.json says.
export async function startDav(t, site, settings = { folder: "class/" }) {
  const root = mkdtempSync(join(tmpdir(), "web-dav-"));
  const classFolder = join(root, "class");
  mkdirSync(classFolder);
  writeFileSync(join(root, "class.json"), JSON.stringify(settings));
  const token = randomUUID();
  let port = await freePort();
  let httpd = null;

  async function start({ refuse = 0 } = {}) {
    writeFileSync(join(root, "httpd.conf"), config(root, site, port, refuse, token));
    httpd = spawn(HTTPD, ["-f", join(root, "httpd.conf"), "-DFOREGROUND"], { stdio: ["ignore", "inherit", "inherit"] });
    const exited = new Promise((ok) => httpd.once("exit", ok));
    httpd.exited = exited;
    const until = Date.now() + WAIT_MS;
    for (;;) {
      const up = await fetch(`http://127.0.0.1:${port}/ready-${token}`).then((r) => r.ok, () => false);
      if (up) return;
      if (httpd.exitCode !== null || Date.now() > until) {
        const log = existsSync(join(root, "error.log")) ? readFileSync(join(root, "error.log"), "utf8") : "";
        throw new Error(`apache2 did not start on port ${port}:\n${log}`);
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
  }

  async function stop() {
    if (!httpd) return;
    const h = httpd;
    httpd = null;
    if (h.exitCode === null) h.kill("SIGTERM");
    const killer = setTimeout(() => h.kill("SIGKILL"), 10_000);
    await h.exited;
    clearTimeout(killer);
  }

  // The lesson files of a child's folder of the class, by name.
  function lessonFiles(child) {
    const folder = join(classFolder, "lessons", child);
    if (!existsSync(folder)) return new Map();
    return new Map(readdirSync(folder).filter((n) => n.endsWith(".txt")).map((n) => [n, readFileSync(join(folder, n), "latin1")]));
  }

  const end = async () => {
    await stop();
    rmSync(root, { recursive: true, force: true });
  };
  t.after(end);
  // A port free when probed may be taken by another test before the server binds it.
  for (let attempt = 1; ; ++attempt) {
    try {
      await start();
      break;
    } catch (error) {
      await stop();
      if (attempt === 3) {
        await end();
        throw error;
      }
      port = await freePort();
    }
  }
  return { url: `http://127.0.0.1:${port}/multiplication/`, classFolder, start, stop, lessonFiles };
}
