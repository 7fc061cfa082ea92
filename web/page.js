// The page around the module: it shows the frames, takes the keys (and the on-screen keys of
// a touch screen), sounds the notes, keeps the data folder in the browser, offers the
// worksheets as PDF files and starts each program of the package in a fresh instance of the
// one module, with the block the previous program handed over.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const shown = canvas.getContext("2d", { alpha: false });
  // The frame at the screen's own 320 x 200, drawn onto the shown canvas at a whole number
  // of device pixels a screen pixel and a screen row.
  const source = document.createElement("canvas");
  source.width = 320;
  source.height = 200;
  const context = source.getContext("2d", { alpha: false });

  // ---- the screen -------------------------------------------------------------------------
  // The colour-graphics palette as 0xAABBGGRR words, given by the module before its first frame.
  const PALETTE = new Uint32Array(4);
  function usePalette(rgb) {
    for (let i = 0; i < 4; ++i) PALETTE[i] = (0xff000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i]) >>> 0;
  }
  const frame = context.createImageData(320, 200);
  const frameWords = new Uint32Array(frame.data.buffer);
  let firstFrameShown = false;

  function present(pixels) {
    for (let i = 0; i < pixels.length; ++i) frameWords[i] = PALETTE[pixels[i] & 3];
    context.putImageData(frame, 0, 0);
    drawShown();
    if (!firstFrameShown) {
      firstFrameShown = true;
      performance.mark("first-frame");
    }
  }

  // Tall pixels: 1.2 times as tall as wide, the 4:3 screen of the original machine.
  let tallPixels = true;

  function drawShown() {
    shown.imageSmoothingEnabled = false;
    shown.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  // Device pixels a screen row for `across` device pixels a screen pixel: the same for
  // every row. Tall rows are the nearest whole number to 1.2 times the width, and taller
  // than it wherever the factor allows.
  const rowHeight = (across) => (!tallPixels || across < 2 ? across : Math.max(across + 1, Math.round(1.2 * across)));

  // The largest whole factor of device pixels that fits the stage; the shown canvas has
  // exactly as many pixels as the device shows, so no row is drawn taller than another.
  function fitScreen() {
    const stage = $("stage");
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio, height = stage.clientHeight * ratio;
    let across = Math.floor(width / 320);
    while (across > 1 && 200 * rowHeight(across) > height) --across;
    let cssWidth, cssHeight;
    if (across >= 1 && 200 * rowHeight(across) <= height) {
      canvas.width = 320 * across;
      canvas.height = 200 * rowHeight(across);
      cssWidth = canvas.width / ratio;
      cssHeight = canvas.height / ratio;
    } else {
      // Smaller than a device pixel a screen pixel: the browser scales the frame down.
      const rows = tallPixels ? 240 : 200;
      const room = Math.min(width / 320, height / rows);
      canvas.width = 320;
      canvas.height = 200;
      cssWidth = (320 * room) / ratio;
      cssHeight = (rows * room) / ratio;
    }
    canvas.style.width = `${cssWidth}px`;
    canvas.style.height = `${cssHeight}px`;
    drawShown();
    placeWorksheets(stage, cssWidth, cssHeight);
  }

  // The list of worksheets goes in the stage's room beside the screen, or else under it;
  // where the layout gives it a place of its own (a phone on its side) it stays there.
  function placeWorksheets(stage, cssWidth, cssHeight) {
    const list = $("worksheets"), style = list.style;
    style.left = style.top = style.width = style.height = "";
    if (getComputedStyle(list).position !== "fixed") return;
    const box = stage.getBoundingClientRect();
    const side = (box.width - cssWidth) / 2, below = (box.height - cssHeight) / 2;
    if (side >= 160 || side * box.height >= below * box.width) {
      Object.assign(style, { left: `${box.right - side}px`, top: `${box.top}px`, width: `${side}px`, height: `${box.height}px` });
    } else {
      Object.assign(style, { left: `${box.left}px`, top: `${box.bottom - below}px`, width: `${box.width}px`, height: `${below}px` });
    }
  }

  function toggleShape() {
    tallPixels = !tallPixels;
    $("shape").setAttribute("aria-pressed", String(tallPixels));
    fitScreen();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }

  // ---- keys -------------------------------------------------------------------------------
  const keyQueue = [];
  let wake = null;
  let ended = false;  // the package has ended: no program takes keys until it starts again

  const extended = (scan) => "\0" + String.fromCharCode(scan);
  const NAMED_KEYS = {
    Enter: "\r", Escape: "\x1b", Backspace: "\b", Tab: "\t",
    ArrowLeft: extended(75), ArrowRight: extended(77), ArrowUp: extended(72), ArrowDown: extended(80),
    Home: extended(71), End: extended(79), PageUp: extended(73), PageDown: extended(81),
    Insert: extended(82), Delete: extended(83),
  };

  // `typed`: a character outside ASCII, which the module turns into its plain form (or a
  // key no prompt takes) by the same table as the window.
  function pushKey(key, repeat = false, typed = false) {
    if (ended) return;
    startSound();
    if (keyQueue.length < 64) keyQueue.push({ key, repeat, typed });
    if (wake) wake();
  }

  // The key string a program reads for a keyboard event, or undefined for keys it never sees.
  function keyText(event) {
    // The keypad's digits and point give their character whether or not NumLock is on.
    const pad = /^Numpad([0-9]|Decimal)$/.exec(event.code);
    if (pad) return pad[1] === "Decimal" ? "." : pad[1];
    if (event.key in NAMED_KEYS) return NAMED_KEYS[event.key];
    if (event.key.length === 1) {
      const code = event.key.charCodeAt(0);
      if (code >= 32 && code <= 126) return event.key;
    }
    return undefined;
  }

  // One character outside ASCII (a letter of a keyboard layout, or one a dead key made).
  const typedCharacter = (event) => Array.from(event.key).length === 1 && event.key.codePointAt(0) > 126;

  // ---- the teacher's panel -----------------------------------------------------------------
  // Keys go to the program unless the focus is inside the open panel: F2 opens it with the
  // focus on its first button, Esc or F2 closes it, and a click on its heading leaves no
  // focus behind that would take the child's keys.
  const teacher = $("teacher");
  const inPanel = (element) => teacher.open && element instanceof Node && teacher.contains(element);

  function leavePanel() {
    if (document.activeElement && teacher.contains(document.activeElement)) document.activeElement.blur();
  }

  function toggleTeacherPanel() {
    teacher.open = !teacher.open;
    if (teacher.open) $("download-scores").focus();
    else leavePanel();
  }
  teacher.addEventListener("toggle", () => { if (!teacher.open) leavePanel(); });
  teacher.querySelector("summary").addEventListener("click", (event) => {
    if (event.detail > 0) event.currentTarget.blur();
  });

  document.addEventListener("keydown", (event) => {
    if (event.key === "F2") {
      event.preventDefault();
      if (!event.repeat) toggleTeacherPanel();
      return;
    }
    if (inPanel(event.target)) {
      if (event.key === "Escape") {
        event.preventDefault();
        toggleTeacherPanel();
      }
      return;
    }
    // Once the package has ended the keys are the page's (Start again takes Enter).
    if (ended) return;
    // Keys that belong to the page, as they belong to the window.
    if (event.key === "F11" || (event.altKey && event.key === "Enter")) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (event.key === "F9") {
      event.preventDefault();
      if (!event.repeat) toggleShape();
      return;
    }
    if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === "m") {
      event.preventDefault();
      if (!event.repeat) toggleMute();
      return;
    }
    // AltGr types letters (Ctrl and Alt together, on some systems).
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if (!altGraph && (event.ctrlKey || event.altKey || event.metaKey)) return;
    if (typedCharacter(event)) {
      event.preventDefault();
      return pushKey(event.key, event.repeat, true);
    }
    const key = keyText(event);
    if (key === undefined) return;
    event.preventDefault();
    pushKey(key, event.repeat);
  });

  // ---- on-screen keys ----------------------------------------------------------------------
  let shifted = false, lettersAsked = false, program = "";
  const keysPanel = $("keys");

  function showLetters() {
    const shown = lettersAsked || program === "menu";
    $("letter-rows").hidden = !shown;
    keysPanel.querySelector("[data-letters]").setAttribute("aria-pressed", String(shown));
    fitScreen();
  }

  function setShift(on) {
    shifted = on;
    keysPanel.querySelector("[data-shift]").setAttribute("aria-pressed", String(on));
    for (const b of keysPanel.querySelectorAll("#letter-rows [data-key]"))
      b.textContent = on ? b.dataset.key.toUpperCase() : b.dataset.key;
  }

  function pressOnScreenKey(button) {
    if (button.hasAttribute("data-shift")) return setShift(!shifted);
    if (button.hasAttribute("data-letters")) {
      lettersAsked = !lettersAsked;
      return showLetters();
    }
    let key = button.dataset.key;
    if (key in NAMED_KEYS) key = NAMED_KEYS[key];
    else if (shifted) {
      key = key.toUpperCase();
      setShift(false);
    }
    pushKey(key);
  }

  keysPanel.addEventListener("pointerdown", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    event.preventDefault();  // no focus, no double-tap zoom
    pressOnScreenKey(button);
  });
  // A keyboard or switch access activates a focused button with a click of no pointer.
  keysPanel.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (button && event.detail === 0) pressOnScreenKey(button);
  });

  function showOnScreenKeys() {
    if (!keysPanel.hidden) return;
    keysPanel.hidden = false;
    fitScreen();
  }
  if (window.matchMedia("(pointer: coarse)").matches) showOnScreenKeys();
  window.addEventListener("touchstart", () => { startSound(); showOnScreenKeys(); }, { passive: true });

  // ---- waiting -----------------------------------------------------------------------------
  // Nothing runs while the program waits: a timer or the next key wakes it.
  function sleepUntil(deadlineMs) {
    if (keyQueue.length) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(done, Math.max(0, deadlineMs - performance.now()));
      function done() {
        clearTimeout(timer);
        wake = null;
        resolve();
      }
      wake = done;
    });
  }

  // ---- sound -------------------------------------------------------------------------------
  // Browsers let a page sound only after a key or a touch: until then notes are left out,
  // with the same timing.
  let audio = null, master = null, muted = false, audioAllowed = false;
  const sounding = new Set();

  function startSound() {
    if (!audio) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      audio = new AudioContextClass();
      master = audio.createGain();
      master.gain.value = muted ? 0 : 0.12;
      master.connect(audio.destination);
      audio.addEventListener("statechange", () => {
        if (audio.state === "running") audioAllowed = true;
      });
      if (audio.state === "running") {
        audioAllowed = true;
        restWhenQuiet();
      }
    }
    if (!audioAllowed && audio.state === "suspended") audio.resume().then(restWhenQuiet).catch(() => {});
  }

  // While no note is due the context is suspended, so that the audio thread sleeps too;
  // the next note wakes it, and is scheduled once it runs.
  const QUIET_MS = 1000;
  let notesEndMs = 0, quietTimer = null, resting = null, waking = null, wakingNotes = [];
  let wokenLate = 0;  // seconds the context woke after its first note was due, until it rests

  function restWhenQuiet() {
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      if (waking || performance.now() < notesEndMs + QUIET_MS) return restWhenQuiet();
      if (audio.state !== "running") return;
      wokenLate = 0;
      resting = audio.suspend().catch(() => {}).finally(() => { resting = null; });
    }, Math.max(0, notesEndMs - performance.now()) + QUIET_MS);
  }

  function wakeFor(startMs, soundMs, frequencyHz) {
    wakingNotes.push([startMs, soundMs, frequencyHz]);
    if (waking) return;
    waking = (resting || Promise.resolve()).then(() => audio.resume()).then(() => {
      const notes = wakingNotes;
      wakingNotes = [];
      waking = null;
      // A context that wakes late moves every note queued meanwhile by the same time, so
      // that a tune keeps its rhythm instead of its first notes running together.
      const first = Math.min(...notes.map(([startMs]) => startMs));
      wokenLate = Math.max(0, audio.currentTime - audioTimeOf(first));
      for (const note of notes) scheduleNote(...note);
      restWhenQuiet();
    }).catch(() => {
      wakingNotes = [];
      waking = null;
    });
  }

  function toggleMute() {
    muted = !muted;
    if (master) master.gain.value = muted ? 0 : 0.12;
    $("mute").setAttribute("aria-pressed", String(muted));
  }

  // The module's times are performance.now() milliseconds. One offset ties them to the audio
  // clock, kept while the two clocks agree, so the notes of a tune keep their spacing; a
  // small lead keeps a note due now from falling into the past.
  const LEAD = 0.02, DRIFT = 0.015;
  let offset = null;
  function audioTimeOf(ms) {
    const fresh = audio.currentTime - performance.now() / 1000 + LEAD;
    if (offset === null || Math.abs(fresh - offset) > DRIFT) offset = fresh;
    return ms / 1000 + offset;
  }

  function playNote(startMs, soundMs, frequencyHz) {
    if (!audio || !audioAllowed || !(frequencyHz > 0)) return;
    notesEndMs = Math.max(notesEndMs, startMs + soundMs);
    if (audio.state !== "running" || resting || waking) wakeFor(startMs, soundMs, frequencyHz);
    else scheduleNote(startMs, soundMs, frequencyHz);
    restWhenQuiet();
  }

  function scheduleNote(startMs, soundMs, frequencyHz) {
    const at = Math.max(audioTimeOf(startMs) + wokenLate, audio.currentTime);
    const tone = audio.createOscillator();
    tone.type = "square";
    tone.frequency.value = frequencyHz;
    tone.connect(master);
    tone.start(at);
    tone.stop(at + soundMs / 1000);
    sounding.add(tone);
    tone.onended = () => sounding.delete(tone);
  }

  function stopNotes() {
    for (const tone of sounding) tone.stop();
    sounding.clear();
  }

  // ---- the data folder ---------------------------------------------------------------------
  // The programs keep their files in /data. The files themselves are kept by the page's store
  // (store.js), which the programs' record files lock, read and write; /data holds a copy
  // of them for the programs that read a file whole, brought up to date by every write.
  const DATA = "/data";
  const store = multiplicationStore;
  let running = null;  // the Module of the program that runs now

  function mountData(Module) {
    const FS = Module.FS;
    FS.mkdir(DATA);
    FS.chdir(DATA);
    running = Module;
    Module.addRunDependency("data folder");
    store.readAll()
      .then((files) => { for (const [name, bytes] of files) FS.writeFile(`${DATA}/${name}`, bytes); })
      .catch((error) => showProblem(`The scores cannot be read in this browser (${error && error.message ? error.message : error}).`))
      .finally(() => Module.removeRunDependency("data folder"));
  }

  store.onChange((name, bytes) => {
    try {
      if (running) running.FS.writeFile(`${DATA}/${name}`, bytes);
    } catch (error) {
      console.warn(`The program's copy of ${name} is not up to date: ${error.message || error}`);
    }
  });

  function offerDownload(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  store.attachPanel({ offerDownload, showProblem });
  multiplicationClass.attach({ showProblem });

  // ---- worksheets --------------------------------------------------------------------------
  function stamp(d) {
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }
  const jobNames = new Set();

  // The worksheets listed, newest first, kept in the data folder beside the scores so that
  // a reload lists them again: each its name and its pages' layout.
  const WORKSHEETS = "worksheets.json", LISTED = 10;
  let listedJobs = [], jobsRestored = false;

  function keepJobs() {
    store.write(WORKSHEETS, new TextEncoder().encode(JSON.stringify(listedJobs))).catch((error) =>
      showProblem(`The list of worksheets cannot be kept in this browser (${error && error.message ? error.message : error}).`));
  }

  // The program's copy of the data folder holds every kept file once the folder is mounted.
  function restoreJobs(FS) {
    jobsRestored = true;
    let bytes = null;
    try {
      bytes = FS.readFile(`${DATA}/${WORKSHEETS}`);
    } catch {
      return;
    }
    try {
      const kept = JSON.parse(new TextDecoder().decode(bytes));
      for (const job of kept.slice(0, LISTED).reverse()) listJob(job.name, Int32Array.from(job.layout));
    } catch {
      // A list that cannot be read is left out; the next worksheet writes it afresh.
    }
  }

  function printJob(programName, stream, layout) {
    let name = `${programName}-${stamp(new Date())}`;
    for (let n = 2; jobNames.has(name); ++n) name = `${programName}-${stamp(new Date())}-${n}`;
    listJob(name, layout);
    if (running) keepJobs();
  }

  function listJob(name, layout) {
    jobNames.add(name);
    const pages = worksheetPdf.decodeLayout(layout);
    const item = document.createElement("li");
    item.dataset.job = name;
    item.append(`${name}.pdf (${pages.length} pages)`);
    const download = document.createElement("button");
    download.textContent = "Download";
    download.addEventListener("click", () => worksheetPdf.make(pages, name, false)
      .then((blob) => offerDownload(blob, `${name}.pdf`))
      .catch((error) => showProblem(`The worksheet could not be made: ${error.message}.`)));
    const print = document.createElement("button");
    print.textContent = "Print";
    print.addEventListener("click", () => worksheetPdf.make(pages, name, true)
      .then(printPdf)
      .catch((error) => showProblem(`The worksheet could not be made: ${error.message}.`)));
    item.append(download, print);
    const list = $("worksheet-list");
    list.prepend(item);
    while (list.children.length > LISTED) list.lastChild.remove();
    listedJobs = [{ name, layout: Array.from(layout) }, ...listedJobs.filter((job) => job.name !== name)].slice(0, LISTED);
    $("worksheets").hidden = false;
    fitScreen();
    worksheetPdf.loadLibrary().catch(() => {});
  }

  // The browser's print dialog for the PDF, from a frame of the page.
  function printPdf(blob) {
    const url = URL.createObjectURL(blob);
    const old = document.getElementById("print-frame");
    if (old) old.remove();
    const frameElement = document.createElement("iframe");
    frameElement.id = "print-frame";
    frameElement.style.cssText = "position:fixed;width:1px;height:1px;opacity:0;border:0";
    frameElement.src = url;
    frameElement.onload = () => {
      try {
        frameElement.contentWindow.focus();
        frameElement.contentWindow.print();
      } catch {
        window.open(url, "_blank");
      }
    };
    document.body.appendChild(frameElement);
  }

  // ---- running the programs ----------------------------------------------------------------
  let compiled = null;
  function compiledModule() {
    if (!compiled) {
      compiled = WebAssembly.compileStreaming(fetch("multiplication.wasm"))
        .catch(() => fetch("multiplication.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
      compiled.catch(() => { compiled = null; });
    }
    return compiled;
  }

  function showProblem(text) {
    const p = $("problem");
    p.textContent = text;
    p.hidden = false;
  }

  const pageApi = {
    usePalette,
    present,
    nextKey: () => (keyQueue.length ? keyQueue.shift() : null),
    sleepUntil,
    playNote,
    printJob,
    announce(text) { $("spoken").textContent = text; },
    asksYesNo(yesNo) {
      $("yes-no").hidden = !yesNo;
      fitScreen();
    },
    programStarted(name) {
      if (!jobsRestored && running) restoreJobs(running.FS);
      program = name;
      document.body.dataset.program = name;
      $("yes-no").hidden = true;
      showLetters();
    },
    // Keys typed for the last program are not the next one's, as a new window starts empty.
    startProgram(name, block) {
      keyQueue.length = 0;
      setTimeout(() => runProgram(name, block));
    },
    store,
    classFiles: (folder, Module) => multiplicationClass.classFiles(folder, Module),
    programEnded() {
      stopNotes();
      store.unlockAll(running);
      running = null;
      document.body.dataset.program = "";
      ended = true;
      keyQueue.length = 0;
      $("ended").hidden = false;
      $("start-again").focus();
    },
  };

  function runProgram(name, block) {
    $("ended").hidden = true;
    // The program before this one is dropped: nothing it held stays locked.
    if (running) store.unlockAll(running);
    // Keys typed on the ended screen are no one's: the next child starts with none.
    if (ended) keyQueue.length = 0;
    ended = false;
    createMultiplication({
      page: pageApi,
      programName: name,
      handOverBlock: block,
      preRun: [mountData],
      instantiateWasm(imports, receive) {
        compiledModule()
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((error) => showProblem(`The program could not be loaded: ${error.message || error}.`));
        return {};
      },
      onAbort: (what) => showProblem(`The program stopped (${what}). Loading the page again starts it afresh.`),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    }).catch((error) => showProblem(`The program stopped: ${error.message || error}.`));
  }

  $("start-again").addEventListener("click", () => runProgram("start", null));
  $("fullscreen").addEventListener("click", toggleFullScreen);
  $("shape").addEventListener("click", toggleShape);
  $("mute").addEventListener("click", () => { startSound(); toggleMute(); });
  // A clicked button must not keep the focus: Enter and Space belong to the program.
  document.addEventListener("click", (event) => {
    const button = event.target.closest && event.target.closest("#bar button, #worksheets button, #ended button");
    if (button) button.blur();
  });
  window.addEventListener("resize", fitScreen);
  // The stage also changes without the window: the teacher's panel opening, a banner.
  if (window.ResizeObserver) new ResizeObserver(() => fitScreen()).observe($("stage"));
  document.addEventListener("fullscreenchange", fitScreen);

  // For the tests and the teacher's tools: which program runs, and when every save is done.
  window.multiplication = { program: () => program, saved: () => store.saved(), frame: () => source,
                            classWaiting: () => multiplicationClass.waiting() };

  if ("serviceWorker" in navigator && location.protocol.startsWith("http"))
    navigator.serviceWorker.register("sw.js").catch(() => {});

  fitScreen();
  runProgram("start", null);
})();
