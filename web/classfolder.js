// The class folder: a WebDAV folder of the school's web server, named by class.json beside
// the page. Every line a program adds to history.csv (and the facts.csv lines of its
// lesson) becomes one small file, made in the same store transaction as the line and kept
// in the outbox until the class folder has it. Files are only ever created (PUT with
// If-None-Match: *) under names no other device can take, so no lock is needed. A child
// signing in reads the class's scores.DAT and the files of the child's own folder.
"use strict";

const multiplicationClass = (() => {
  const store = multiplicationStore;
  const HISTORY = "history.csv", FACTS = "facts.csv", SCORES = "scores.DAT";
  const RECORD = 54, KEY1 = 15, KEY2 = 7;
  const HEADER = "multiplication lesson 1";
  const WAIT_MS = 8000, RETRY_MS = 5000;
  const latin1 = (bytes) => (bytes ? Array.from(bytes, (b) => String.fromCharCode(b)).join("") : "");
  const asBytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 255);
  const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

  // ---- the files ----------------------------------------------------------------------------
  // A key as the record keeps it: cut to its field, without trailing blanks.
  const keyOf = (text, length) => text.slice(0, length).replace(/ +$/, "");
  const escaped = (key) => key.replace(/[^A-Za-z0-9 _-]/g, (c) => `%${(c.charCodeAt(0) & 255).toString(16).toUpperCase().padStart(2, "0")}`);
  // The child's folder: never a separator, never "." or "..", as the desktop names it.
  const childFolder = (className, name) => `${escaped(keyOf(className, KEY1))}+${escaped(keyOf(name, KEY2))}`;

  // A field the history gave a quote mark so that a spreadsheet takes it for text.
  const unquoted = (field) => (/^'[=+\-@]/.test(field) ? field.slice(1) : field);

  // The whole lines of `after` that `before` does not have, headers left out.
  function newLines(before, after) {
    const whole = (text) => text.slice(0, text.lastIndexOf("\n") + 1).split("\n").map((l) => l.replace(/\r$/, ""));
    const had = new Set(whole(latin1(before)));
    return whole(latin1(after)).filter((l) => l !== "" && !l.startsWith("time,") && !had.has(l));
  }

  // The first record of the student, as the lessons find it; "" when there is none.
  function recordOf(scores, className, name) {
    const text = latin1(scores);
    for (let at = 0; at + RECORD <= text.length; at += RECORD) {
      const r = text.slice(at, at + RECORD);
      if (keyOf(r.slice(0, KEY1), KEY1) === keyOf(className, KEY1) && keyOf(r.slice(KEY1, KEY1 + KEY2), KEY2) === keyOf(name, KEY2))
        return r;
    }
    return "";
  }

  const lessonText = (record, history, facts) =>
    [HEADER, "record", ...(record ? [record] : []), "history", ...(history ? [history] : []), "facts", ...facts, "end", ""].join("\r\n");

  function utcStamp(d) {
    const two = (n, w = 2) => String(n).padStart(w, "0");
    return `${d.getUTCFullYear()}${two(d.getUTCMonth() + 1)}${two(d.getUTCDate())}T${two(d.getUTCHours())}` +
           `${two(d.getUTCMinutes())}${two(d.getUTCSeconds())}${two(d.getUTCMilliseconds(), 3)}Z`;
  }

  function newDevice() {
    const bytes = new Uint8Array(8);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  }

  // Runs inside the store's transaction: what a change of history.csv or facts.csv adds to
  // the outbox. Facts lines wait in the state for the history line of their lesson.
  function compose(name, before, after, scores, state) {
    state = state && state.device ? { ...state, facts: [...(state.facts || [])] } : { device: newDevice(), counter: 0, facts: [] };
    const entries = [];
    const lines = newLines(before, after);
    if (name === FACTS) {
      state.facts.push(...lines);
      return { state, entries };
    }
    for (const line of lines) {
      const f = store.csvFields(line);
      if (!f || f.length !== 9) continue;
      const className = unquoted(f[1]), child = unquoted(f[2]);
      const folder = childFolder(className, child);
      const mine = (l) => { const g = store.csvFields(l); return g && childFolder(unquoted(g[1] || ""), unquoted(g[2] || "")) === folder; };
      const facts = state.facts.filter(mine);
      state.facts = state.facts.filter((l) => !mine(l));
      const record = f[6] === "" ? "" : recordOf(scores, className, child);
      const file = `lesson-${state.device}-${utcStamp(new Date())}-${++state.counter}.txt`;
      entries.push([`${folder}/${file}`, { folder, file, made: Date.now(), text: lessonText(record, line, facts) }]);
    }
    return { state, entries };
  }

  // Until class.json is read the files are made; a page without a class folder makes none.
  store.outbox.join({ wants: (name) => (name === HISTORY || name === FACTS) && (!settled || base !== null), compose });

  // ---- the server ---------------------------------------------------------------------------
  let base = null;     // the class folder's URL, ending in "/"
  let settled = false;  // class.json has been read, or found missing
  let settingsFault = "";
  let told = "";       // how the last sending went, for the panel
  let refusedShown = false, refusedText = "";

  // The last class.json read, for a visit while the server does not answer (the page then
  // comes from the service worker's cache).
  const REMEMBERED = "multiplication class.json";
  const remembered = () => { try { return JSON.parse(localStorage.getItem(REMEMBERED)); } catch { return null; } };
  const remember = (json) => { try { if (json) localStorage.setItem(REMEMBERED, JSON.stringify(json)); else localStorage.removeItem(REMEMBERED); } catch {} };
  const settings = fetch("class.json", { cache: "no-store" })
    .then((r) => {
      if (r.status === 404) return null;
      if (!r.ok) return remembered();
      return r.json().then((json) => { remember(json); return json; });
    }, () => remembered())
    .then((json) => {
      if (!json || typeof json !== "object") return remember(null);
      const url = new URL(String(json.folder || ""), location.href);
      // A page that sends children's results to another site would be no school's page.
      if (url.origin !== location.origin || !/^https?:$/.test(url.protocol)) {
        settingsFault = `class.json names ${url.href}, which is not on this site; the results stay in this browser.`;
        return;
      }
      if (!url.pathname.endsWith("/")) url.pathname += "/";
      base = url;
    })
    .catch(() => {})
    .finally(() => { settled = true; });

  const lessonsUrl = (folder) => new URL(`lessons/${encodeURIComponent(folder)}/`, base);
  const ask = (url, init = {}) => fetch(url, { cache: "no-store", credentials: "same-origin", signal: AbortSignal.timeout(WAIT_MS), ...init });

  class Refused extends Error {}

  async function makeFolder(url) {
    const r = await ask(url, { method: "MKCOL" });
    // 405: it is there already.
    if (!r.ok && r.status !== 405) throw new Refused(`${r.status} ${r.statusText}`.trim());
  }

  async function send(entry) {
    for (let attempt = 0; ; ++attempt) {
      const r = await ask(new URL(entry.file, lessonsUrl(entry.folder)), {
        method: "PUT", body: asBytes(entry.text), headers: { "If-None-Match": "*", "Content-Type": "text/plain" },
      });
      // 412: a file of this name is there, sent by an earlier try whose answer was lost.
      if (r.ok || r.status === 412) return;
      if (r.status === 409 && attempt === 0) {
        await makeFolder(new URL("lessons/", base));
        await makeFolder(lessonsUrl(entry.folder));
        continue;
      }
      throw new Refused(`${r.status} ${r.statusText}`.trim());
    }
  }

  let sending = null, again = false, retry = null;

  async function sendWaiting() {
    await settings;
    if (!base) return;
    const waiting = (await store.outbox.entries()).sort((a, b) => a[1].made - b[1].made);
    let sent = 0;
    try {
      for (const [key, entry] of waiting) {
        await send(entry);
        await store.outbox.remove(key);
        ++sent;
      }
      told = "";
      // A refusal said under the screen is over once the files went.
      const problem = document.getElementById("problem");
      if (refusedShown && problem && problem.textContent === refusedText) problem.hidden = true;
      refusedShown = false;
    } catch (error) {
      const left = waiting.length - sent;
      if (error instanceof Refused) {
        told = `The class folder refused the results (${error.message}): ${plural(left, "file waits", "files wait")} in this browser.`;
        if (!refusedShown) {
          refusedShown = true;
          refusedText = `${told} Tell the teacher; the results are sent when the class folder takes them.`;
          showProblem(refusedText);
        }
      } else {
        told = `The class folder does not answer: ${plural(left, "file waits", "files wait")} in this browser and goes when it answers.`;
      }
    }
    clearTimeout(retry);
    if ((await store.outbox.entries()).length) retry = setTimeout(flush, RETRY_MS);
  }

  // One sending at a time in this tab; a change meanwhile sends again after it.
  function flush() {
    if (sending) {
      again = true;
      return sending;
    }
    sending = sendWaiting().catch((error) => { told = `The results cannot be sent: ${error.message || error}.`; })
      .finally(() => {
        sending = null;
        showPanel();
        if (again) {
          again = false;
          flush();
        }
      });
    return sending;
  }

  // ---- reading the class ---------------------------------------------------------------------
  const fetched = new Map();  // files never change once made: each is read once a visit

  function writeInto(FS, path, bytes) {
    let at = "";
    for (const part of path.split("/").slice(1, -1)) {
      at += `/${part}`;
      try { FS.mkdir(at); } catch {}
    }
    FS.writeFile(path, bytes);
  }

  // The names of the lesson files in a folder listing (PROPFIND, depth 1).
  function lessonNames(xml) {
    const doc = new DOMParser().parseFromString(xml, "application/xml");
    const names = [];
    for (const href of doc.getElementsByTagNameNS("DAV:", "href")) {
      const last = decodeURIComponent(href.textContent.replace(/\/$/, "").split("/").pop() || "");
      if (/^lesson-[A-Za-z0-9-]+\.txt$/.test(last)) names.push(last);
    }
    return names;
  }

  // Puts the class's scores.DAT and the child's lesson files (those the class folder has and
  // those still waiting here) in class/ of the running program's data folder.
  async function classFiles(folder, Module) {
    const FS = Module.FS, root = "/data/class";
    try {
      for (const [, entry] of await store.outbox.entries())
        if (entry.folder === folder) writeInto(FS, `${root}/lessons/${folder}/${entry.file}`, asBytes(entry.text));
    } catch {}
    await settings;
    if (!base) return;
    try {
      const scores = await ask(new URL(SCORES, base));
      if (scores.ok) writeInto(FS, `${root}/${SCORES}`, new Uint8Array(await scores.arrayBuffer()));
      const listing = await ask(lessonsUrl(folder), { method: "PROPFIND", headers: { Depth: "1" } });
      if (!listing.ok) return;
      for (const name of lessonNames(await listing.text())) {
        const key = `${folder}/${name}`;
        if (!fetched.has(key)) {
          const r = await ask(new URL(name, lessonsUrl(folder)));
          if (!r.ok) continue;
          fetched.set(key, new Uint8Array(await r.arrayBuffer()));
        }
        writeInto(FS, `${root}/lessons/${folder}/${name}`, fetched.get(key));
      }
    } catch (error) {
      console.warn(`The class folder could not be read: ${error.message || error}`);
    }
  }

  // ---- the teacher's panel --------------------------------------------------------------------
  let showProblem = (text) => console.warn(text);

  async function showPanel() {
    const line = document.getElementById("class-folder");
    if (!line) return;
    await settings;
    if (settingsFault) {
      line.textContent = settingsFault;
    } else if (!base) {
      line.textContent = "";
    } else {
      const waiting = (await store.outbox.entries().catch(() => [])).length;
      line.textContent = told || (waiting ? `${plural(waiting, "file is", "files are")} on the way to the class folder ${base.pathname}.`
        : `Every result of this browser has reached the class folder ${base.pathname}.`);
    }
    line.hidden = line.textContent === "";
  }

  function attach(options) {
    showProblem = options.showProblem;
    store.onChange((name) => { if (name === HISTORY) flush(); });
    window.addEventListener("online", () => flush());
    flush();
  }

  return { attach, classFiles, flush, childFolder, waiting: async () => (await store.outbox.entries()).length };
})();
