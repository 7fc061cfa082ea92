// The data folder's files (scores.DAT, history.csv) as the browser keeps them for the site,
// shared by every tab of it, and the teacher's panel that takes them away and brings them
// back. A program reads a file afresh when it locks it and replaces it whole while it holds
// the lock, so two tabs finishing at once keep both their records. Where the browser keeps
// nothing (site data blocked, no IndexedDB) the files live in memory for the visit.
"use strict";

const multiplicationStore = (() => {
  // The database the page has always kept the folder in (Emscripten's IDBFS layout of
  // /data), so a site updated in place keeps its scores.
  const DB_NAME = "/data", DB_VERSION = 21, FILES = "FILE_DATA", FOLDER = "/data";
  // Files on their way to the class folder, kept beside the data folder's files so that a
  // change and the files it makes are kept in one transaction.
  const OUTBOX = "/outbox/", OUTBOX_STATE = "/outbox-state";
  const FILE_MODE = 0o100666;
  // No wait on the browser's store lasts longer than this.
  const WAIT_MS = 10000;
  const keyOf = (name) => `${FOLDER}/${name}`;

  let db = null;  // null: the files live in `memory`
  const memory = new Map(), memoryOutbox = new Map();
  // classfolder.js: which changes go to the class folder, and the outbox entries they make.
  let companion = null;
  let keptWhy = "";  // why the browser keeps nothing, once that is known
  const listeners = [];
  const pending = new Set();

  function timedOut(what) {
    const error = new Error(`${what} did not answer`);
    error.name = "TimeoutError";
    return error;
  }

  // A transaction's outcome: its result once "complete", its error on "abort" (a full store
  // aborts it with QuotaExceededError), and an abort after WAIT_MS.
  function finished(transaction, result) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        try { transaction.abort(); } catch {}
        reject(timedOut("the browser's store"));
      }, WAIT_MS);
      transaction.oncomplete = () => { clearTimeout(timer); resolve(result()); };
      transaction.onabort = () => {
        clearTimeout(timer);
        reject(transaction.error || new Error("the browser's store gave up"));
      };
      // A failed request aborts its transaction: the abort says the rest.
      transaction.onerror = (event) => event.preventDefault();
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("this browser has no IndexedDB");
        request = indexedDB.open(DB_NAME, DB_VERSION);
      } catch (error) {
        return reject(error);
      }
      const timer = setTimeout(() => reject(timedOut("the browser's store")), WAIT_MS);
      request.onupgradeneeded = () => {
        const files = request.result.objectStoreNames.contains(FILES)
          ? request.transaction.objectStore(FILES) : request.result.createObjectStore(FILES);
        if (!files.indexNames.contains("timestamp")) files.createIndex("timestamp", "timestamp", { unique: false });
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        resolve(request.result);
      };
      request.onerror = (event) => {
        event.preventDefault();
        clearTimeout(timer);
        reject(request.error || new Error("the browser's store cannot be opened"));
      };
    });
  }

  const ready = openDatabase().then((opened) => {
    db = opened;
    db.onversionchange = () => db.close();
    // Scores the browser may evict under pressure are lost; ask it to keep them.
    return navigator.storage && navigator.storage.persist ? navigator.storage.persist().catch(() => false) : false;
  }).then((persisted) => {
    if (!db) return;
    kept.persisted = persisted === true;
  }).catch((error) => {
    db = null;
    // Files that live in this tab alone need no lock beyond it (and a browser that blocks
    // site data refuses its Web Locks too).
    locks = tabLocks();
    keptWhy = error && error.message ? error.message : String(error);
    console.warn(`The scores are kept in memory only: ${keptWhy}`);
  });

  // What the page says of the store: whether it keeps the files, and for good.
  const kept = { persisted: false, get inMemory() { return db === null; } };

  const contentsOf = (entry) => (entry && entry.contents ? new Uint8Array(entry.contents) : null);

  async function read(name) {
    await ready;
    if (!db) return memory.has(name) ? memory.get(name).slice() : null;
    const transaction = db.transaction(FILES, "readonly");
    const request = transaction.objectStore(FILES).get(keyOf(name));
    return finished(transaction, () => contentsOf(request.result));
  }

  // Every file of the folder, by name.
  async function readAll() {
    await ready;
    if (!db) return new Map([...memory].map(([name, bytes]) => [name, bytes.slice()]));
    const transaction = db.transaction(FILES, "readonly");
    const files = transaction.objectStore(FILES);
    const keys = files.getAllKeys(), values = files.getAll();
    return finished(transaction, () => {
      const all = new Map();
      keys.result.forEach((key, i) => {
        const bytes = contentsOf(values.result[i]);
        if (bytes && typeof key === "string" && key.startsWith(FOLDER + "/")) all.set(key.slice(FOLDER.length + 1), bytes);
      });
      return all;
    });
  }

  // Every change of a kept file passes here, one transaction each, so that whatever must be
  // kept with it (a copy waiting to be sent elsewhere) can join the same transaction.
  async function commit(name, bytes, { outbox = true } = {}) {
    await ready;
    const contents = Uint8Array.from(bytes);
    const joined = outbox && companion && companion.wants(name);
    if (db) {
      const transaction = db.transaction(FILES, "readwrite");
      const files = transaction.objectStore(FILES);
      if (joined) {
        // Read before the put below, in the same transaction: the file as it was.
        const before = files.get(keyOf(name)), scores = files.get(keyOf(SCORES)), state = files.get(OUTBOX_STATE);
        let left = 3;
        before.onsuccess = scores.onsuccess = state.onsuccess = () => {
          if (--left) return;
          const made = companion.compose(name, contentsOf(before.result), contents, contentsOf(scores.result), state.result);
          files.put(made.state, OUTBOX_STATE);
          for (const [key, entry] of made.entries) files.put(entry, OUTBOX + key);
        };
      }
      files.put({ timestamp: new Date(), mode: FILE_MODE, contents }, keyOf(name));
      await finished(transaction, () => undefined);
    } else {
      if (joined) {
        const made = companion.compose(name, memory.get(name) || null, contents, memory.get(SCORES) || null,
                                       memoryOutbox.get(OUTBOX_STATE));
        memoryOutbox.set(OUTBOX_STATE, made.state);
        for (const [key, entry] of made.entries) memoryOutbox.set(key, entry);
      }
      memory.set(name, contents);
    }
    for (const listener of listeners) listener(name, contents);
  }

  function write(name, bytes, options) {
    const done = commit(name, bytes, options);
    pending.add(done);
    const forget = () => pending.delete(done);
    done.then(forget, forget);
    return done;
  }

  const isFull = (error) => !!error && error.name === "QuotaExceededError";

  // ---- locks -------------------------------------------------------------------------------
  // A file's lock, shared by every tab of the site. Without the Web Locks API (a site served
  // over plain HTTP) it holds among the programs of this tab only.
  function tabLocks() {
    const taken = new Map();
    return {
      async request(name, options, callback) {
        const exclusive = options.mode === "exclusive";
        for (;;) {
          const t = taken.get(name);
          if (!t || (!t.exclusive && !exclusive)) break;
          if (options.ifAvailable) return callback(null);
          if (options.signal && options.signal.aborted) throw timedOut("the lock");
          await new Promise((ok) => setTimeout(ok, 50));
        }
        const t = taken.get(name) || { exclusive, count: 0 };
        t.count += 1;
        taken.set(name, t);
        try {
          return await callback({ name });
        } finally {
          if (--t.count === 0) taken.delete(name);
        }
      },
    };
  }
  let locks = navigator.locks || tabLocks();
  const held = new Map();  // handle: { release, owner }
  let nextHandle = 1;

  // Resolves to a handle (a number from 1) once the lock is taken, or 0 while another holds
  // one that conflicts: at once, or after `waitMs` when that is given.
  async function lock(name, exclusive, waitMs = 0, owner = null) {
    await ready;
    return new Promise((resolve, reject) => {
      const options = { mode: exclusive ? "exclusive" : "shared" };
      if (waitMs > 0) options.signal = AbortSignal.timeout(waitMs);
      else options.ifAvailable = true;
      locks.request(`multiplication ${name}`, options, (granted) => {
        if (!granted) return resolve(0);
        const handle = nextHandle++;
        return new Promise((release) => {
          held.set(handle, { release, owner });
          resolve(handle);
        });
      }).catch((error) => (error.name === "TimeoutError" || error.name === "AbortError" ? resolve(0) : reject(error)));
    });
  }

  function unlock(handle) {
    const h = held.get(handle);
    held.delete(handle);
    if (h) h.release();
  }

  // The locks a dropped program still held.
  function unlockAll(owner) {
    for (const [handle, h] of held) if (h.owner === owner) unlock(handle);
  }

  // Runs `change` under the file's lock, waited for as a program waits for it.
  async function withLock(name, change) {
    const handle = await lock(name, true, WAIT_MS);
    if (!handle) throw new Error(`another tab kept ${name} busy`);
    try {
      return await change();
    } finally {
      unlock(handle);
    }
  }

  // ---- the teacher's panel -----------------------------------------------------------------
  // The files the teacher can take away and bring back: scores.DAT, a 54-character record a
  // student, and history.csv, a line for every scored lesson and worksheet.
  const SCORES = "scores.DAT", HISTORY = "history.csv";
  const RECORD = 54, KEY1 = 15, KEYS = 22;
  const HISTORY_HEADER = "time,class,name,program,option,problems,right,seconds,missed";
  // The scored modes by their record pair (program index, mode), with the program and the
  // beginning of the option's name that the history gives their lessons.
  const SCORED = [
    [1, 1, "timesdrill", "Do it yourself"], [1, 2, "timesdrill", "Speed Drill"],
    [2, 1, "longprod", "Step-by-Step"], [2, 2, "longprod", "Answers Only"], [3, 1, "pointprod", "Answers only"],
  ];
  const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
  const latin1 = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join("");
  const asBytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 255);
  const trimmedKey = (text) => text.replace(/ +$/, "");

  // Problems and right of the record at `at`, pair (p, m).
  function pairOf(bytes, at, p, m) {
    const i = at + KEYS + 8 * p + 4 * m - 12;
    const value = (j) => (bytes[j] - 48) * 10 + (bytes[j + 1] - 48);
    return { problems: value(i), right: value(i + 2), at: i };
  }

  // Why an uploaded scores file is not one the lessons could have written, or "".
  function scoresFault(bytes) {
    if (bytes.length === 0) return "the file is empty";
    if (bytes.length % RECORD !== 0) return `it is not made of ${RECORD}-character records`;
    for (let at = 0; at < bytes.length; at += RECORD) {
      const n = at / RECORD + 1;
      for (let i = 0; i < KEYS; ++i)
        if (bytes[at + i] < 32 || bytes[at + i] > 126) return `record ${n} has a name or class that is not text`;
      for (let i = KEYS; i < RECORD; ++i)
        if (bytes[at + i] < 48 || bytes[at + i] > 57) return `record ${n} has results that are not digits`;
      const text = latin1(bytes.subarray(at, at + KEYS));
      if (!text.slice(0, KEY1).trim() || !text.slice(KEY1).trim()) return `record ${n} has a blank class or name`;
      for (let p = 1; p <= 4; ++p)
        for (let m = 1; m <= 2; ++m) {
          const { problems, right } = pairOf(bytes, at, p, m);
          if (right > problems) return `record ${n} has more right than problems (${right} of ${problems})`;
        }
    }
    return "";
  }

  // A record's class and name as the lessons compare them: without trailing blanks.
  function recordKey(bytes, at) {
    const text = latin1(bytes.subarray(at, at + KEYS));
    return `${trimmedKey(text.slice(0, KEY1))}\n${trimmedKey(text.slice(KEY1))}`;
  }

  // The fields of a CSV line; null when its quotes do not pair up.
  function csvFields(line) {
    const fields = [""];
    let quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (quoted) {
        if (c !== '"') fields[fields.length - 1] += c;
        else if (line[i + 1] === '"') fields[fields.length - 1] += line[++i];
        else quoted = false;
      } else if (c === '"' && fields[fields.length - 1] === "") quoted = true;
      else if (c === ",") fields.push("");
      else fields[fields.length - 1] += c;
    }
    return quoted ? null : fields;
  }

  // The lines of a history file (without their line ends) with each one's lesson, or the
  // number of the first line no lesson could have written.
  function historyLines(text) {
    const lines = [];
    const rows = text.split("\n");
    if (rows[rows.length - 1] === "") rows.pop();
    for (const [i, row] of rows.entries()) {
      const line = row.replace(/\r$/, "");
      if ((i === 0 && line === HISTORY_HEADER) || line === "") continue;
      const f = csvFields(line);
      const whole = (s) => (/^[0-9]{1,6}$/.test(s) ? Number(s) : -1);
      const lesson = f && f.length === 9 && {
        time: Date.parse(f[0]), className: f[1], name: f[2], program: f[3], option: f[4],
        problems: whole(f[5]), right: f[6] === "" ? -1 : whole(f[6]),
      };
      if (!lesson || !/^[0-9]{4}-[0-9]{2}-[0-9]{2}/.test(f[0]) || !lesson.program || lesson.problems < 0 ||
          whole(f[7]) < 0 || (f[6] !== "" && (lesson.right < 0 || lesson.right > lesson.problems)))
        return { bad: i + 1 };
      lines.push({ line, lesson });
    }
    return { lines };
  }

  const isHistory = (bytes) => latin1(bytes.subarray(0, HISTORY_HEADER.length)) === HISTORY_HEADER;

  // The kept history (a torn last line left out) with the uploaded lines it lacks after it.
  function mergedHistory(kept, uploaded) {
    let text = kept ? latin1(kept) : "";
    text = text.slice(0, text.lastIndexOf("\n") + 1);
    const have = new Set(text.split("\n").map((l) => l.replace(/\r$/, "")));
    let added = 0;
    if (text === "") text = HISTORY_HEADER + "\r\n";
    for (const { line } of uploaded) {
      if (have.has(line)) continue;
      have.add(line);
      text += line + "\r\n";
      ++added;
    }
    return { bytes: asBytes(text), added };
  }

  // When the student last finished the scored mode with this result, by the history.
  function lessonTime(history, key, program, option, { problems, right }) {
    let latest = -Infinity;
    for (const { lesson: l } of history)
      if (l.program === program && l.option.startsWith(option) && l.problems === problems && l.right === right &&
          `${trimmedKey(l.className.slice(0, KEY1))}\n${trimmedKey(l.name.slice(0, KEYS - KEY1))}` === key)
        latest = Math.max(latest, l.time);
    return latest;
  }

  // The kept records (a torn tail left out) with each uploaded student's results merged in:
  // a mode's result comes from the upload where the device has none, or where the history
  // shows the upload's lesson the later one; new students come after the kept ones.
  function mergedScores(kept, uploaded, history) {
    const whole = kept ? kept.slice(0, kept.length - (kept.length % RECORD)) : new Uint8Array(0);
    const records = [];
    const index = new Map();
    for (let at = 0; at < whole.length; at += RECORD) {
      const key = recordKey(whole, at);
      if (!index.has(key)) index.set(key, records.length);
      records.push(whole.slice(at, at + RECORD));
    }
    for (let at = 0; at < uploaded.length; at += RECORD) {
      const key = recordKey(uploaded, at), record = uploaded.slice(at, at + RECORD);
      if (!index.has(key)) {
        index.set(key, records.length);
        records.push(record);
        continue;
      }
      const mine = records[index.get(key)];
      for (let p = 1; p <= 4; ++p)
        for (let m = 1; m <= 2; ++m) {
          const ours = pairOf(mine, 0, p, m), theirs = pairOf(record, 0, p, m);
          if (ours.problems === theirs.problems && ours.right === theirs.right) continue;
          const mode = SCORED.find(([sp, sm]) => sp === p && sm === m);
          const later = theirs.problems > 0 && (ours.problems === 0 || (mode &&
            lessonTime(history, key, mode[2], mode[3], theirs) > lessonTime(history, key, mode[2], mode[3], ours)));
          if (later) mine.set(record.subarray(ours.at, ours.at + 4), ours.at);
        }
    }
    const out = new Uint8Array(records.length * RECORD);
    records.forEach((r, i) => out.set(r, i * RECORD));
    return out;
  }

  const failure = (error) => (isFull(error) ? "this browser's storage is full" : (error && error.message) || String(error));

  // Takes one uploaded file in: a history is merged first, so that the scores merged after
  // it can tell which lessons came later. Returns what the teacher is told.
  async function takeUpload(file, replace) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (isHistory(bytes)) {
      const parsed = historyLines(latin1(bytes));
      if (parsed.bad) return `${file.name} was not taken: line ${parsed.bad} is not a lesson of a history. The kept history is as it was.`;
      const result = await withLock(HISTORY, async () => {
        const merged = replace ? { bytes, added: parsed.lines.length } : mergedHistory(await read(HISTORY), parsed.lines);
        // Lessons of another device are that device's to send to the class.
        await write(HISTORY, merged.bytes, { outbox: false });
        return merged;
      });
      return replace ? `Restored: ${plural(result.added, "lesson line")} in history.csv.`
        : `Merged: ${plural(result.added, "new lesson line")} in history.csv.`;
    }
    const fault = scoresFault(bytes);
    if (fault) return `${file.name} was not taken: ${fault}. The kept scores are as they were.`;
    const history = replace ? [] : historyLines(latin1((await read(HISTORY)) || new Uint8Array(0))).lines || [];
    const result = await withLock(SCORES, async () => {
      const merged = replace ? bytes : mergedScores(await read(SCORES), bytes, history);
      await write(SCORES, merged);
      return merged;
    });
    return `${replace ? "Restored" : "Merged"}: ${plural(result.length / RECORD, "student")} kept. ` +
           "The menu shows them the next time it lists the programs.";
  }

  function keptLine() {
    if (kept.inMemory) return "This browser will not keep them after the page is closed.";
    return kept.persisted ? "Lasting storage granted: the browser keeps them until this site's data is cleared."
      : "Lasting storage not granted: the browser may clear them when the device runs short of space.";
  }

  // The panel's buttons; `offerDownload(blob, name)` hands a file to the browser and
  // `showProblem(text)` says what the page cannot do.
  function attachPanel({ offerDownload, showProblem }) {
    const $ = (id) => document.getElementById(id);
    const say = (text) => { $("scores-message").textContent = text; };
    ready.then(() => {
      $("store-kept").textContent = keptLine();
      if (kept.inMemory)
        showProblem("This browser will not keep the scores after this page is closed (it keeps no data for this site). " +
                    "To keep them, download scores.DAT under \"For the teacher\" before closing the page.");
    });
    const download = (name, type, empty, told) => async () => {
      let bytes;
      try {
        bytes = await read(name);
      } catch (error) {
        return say(`${name} cannot be read (${failure(error)}).`);
      }
      if (!bytes || bytes.length === 0) return say(empty);
      offerDownload(new Blob([bytes], { type }), name);
      say(told(bytes));
    };
    $("download-scores").addEventListener("click", download(SCORES, "application/octet-stream",
      "There are no scores yet.", (bytes) => `scores.DAT: ${plural(Math.floor(bytes.length / RECORD), "student")}.`));
    $("download-history").addEventListener("click", download(HISTORY, "text/csv",
      "There is no history yet.", () => "history.csv: every scored lesson and printed worksheet so far."));
    $("upload-scores").addEventListener("change", async (event) => {
      const input = event.target;
      const files = Array.from(input.files || []);
      input.value = "";
      if (!files.length) return;
      const replace = $("upload-mode").value === "replace";
      // Histories first: the scores' merge reads the lessons' times from them.
      const ordered = [];
      for (const file of files) ordered.push({ file, history: isHistory(new Uint8Array(await file.slice(0, 64).arrayBuffer())) });
      ordered.sort((a, b) => Number(b.history) - Number(a.history));
      const told = [];
      for (const { file } of ordered) {
        try {
          told.push(await takeUpload(file, replace));
        } catch (error) {
          told.push(`${file.name} could not be kept (${failure(error)}). The kept files are as they were.`);
        }
      }
      say(told.join(" "));
    });
  }

  // ---- the outbox ---------------------------------------------------------------------------
  // Its entries by key.
  async function outboxEntries() {
    await ready;
    if (!db) return [...memoryOutbox].filter(([key]) => key !== OUTBOX_STATE);
    const transaction = db.transaction(FILES, "readonly");
    const range = IDBKeyRange.bound(OUTBOX, `${OUTBOX}\uffff`);
    const files = transaction.objectStore(FILES);
    const keys = files.getAllKeys(range), values = files.getAll(range);
    return finished(transaction, () => keys.result.map((key, i) => [key.slice(OUTBOX.length), values.result[i]]));
  }

  async function outboxRemove(key) {
    await ready;
    if (!db) return void memoryOutbox.delete(key);
    const transaction = db.transaction(FILES, "readwrite");
    transaction.objectStore(FILES).delete(OUTBOX + key);
    await finished(transaction, () => undefined);
  }

  return {
    ready, kept, read, readAll, write, isFull, lock, unlock, unlockAll, withLock,
    whyNotKept: () => keptWhy,
    attachPanel, csvFields,
    outbox: { entries: outboxEntries, remove: outboxRemove, join: (c) => { companion = c; } },
    onChange: (listener) => listeners.push(listener),
    // Settles once every write begun so far has ended.
    saved: () => Promise.allSettled([...pending]).then(() => undefined),
  };
})();
