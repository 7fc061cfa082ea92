// Worksheets as PDF files, drawn as the window's printouts are: US Letter, 10 characters an
// inch, 6 lines an inch, a quarter-inch margin, doubled characters twice as wide. The pages
// come laid out by the runtime (the same layout every platform prints from).
"use strict";

const worksheetPdf = (() => {
  const PAGE = { width: 612, height: 792 };  // US Letter, points
  const COLUMN = 72 / 10, LINE = 72 / 6, MARGIN = 18, FONT = 12, BASELINE = 9.5;

  // The layout as the module hands it over: the page count, then for each page its
  // character count and (line, column, character code, doubled) for each character.
  function decodeLayout(words) {
    const pages = [];
    let at = 0;
    const count = words[at++];
    for (let p = 0; p < count; ++p) {
      const n = words[at++];
      const characters = [];
      for (let i = 0; i < n; ++i, at += 4)
        characters.push({ line: words[at], column: words[at + 1], text: String.fromCharCode(words[at + 2]),
                          doubled: words[at + 3] === 1 });
      pages.push(characters);
    }
    return pages;
  }

  // The characters of one line and width become one run of text, the blanks between them
  // put back, so the PDF's text reads (and copies) as the printed line.
  function runsOf(characters) {
    const runs = [];
    let run = null;
    for (const c of characters) {
      const width = c.doubled ? 2 : 1;
      const gap = run ? c.column - run.next : -1;
      if (run && run.line === c.line && run.doubled === c.doubled && gap >= 0 && gap % width === 0) {
        run.text += " ".repeat(gap / width) + c.text;
        run.next = c.column + width;
      } else {
        run = { line: c.line, column: c.column, doubled: c.doubled, text: c.text, next: c.column + width };
        runs.push(run);
      }
    }
    return runs;
  }

  let library = null;
  // jsPDF is fetched the first time a worksheet is made, not with the page.
  function loadLibrary() {
    if (!library) {
      library = new Promise((resolve, reject) => {
        if (window.jspdf) return resolve(window.jspdf);
        const script = document.createElement("script");
        script.src = "jspdf.umd.min.js";
        script.onload = () => (window.jspdf ? resolve(window.jspdf) : reject(new Error("no jsPDF")));
        script.onerror = () => { library = null; reject(new Error("the PDF maker could not be loaded")); };
        document.head.appendChild(script);
      });
    }
    return library;
  }

  async function make(pages, title, forPrinting) {
    const { jsPDF } = await loadLibrary();
    const doc = new jsPDF({ unit: "pt", format: [PAGE.width, PAGE.height], orientation: "portrait", compress: true });
    doc.setProperties({ title, creator: "Multiplication" });
    doc.setFont("courier", "bold");
    doc.setFontSize(FONT);  // Courier advances 0.6 em: 7.2 pt, ten characters an inch
    pages.forEach((characters, index) => {
      if (index > 0) doc.addPage([PAGE.width, PAGE.height], "portrait");
      for (const run of runsOf(characters)) {
        doc.text(run.text, MARGIN + run.column * COLUMN, MARGIN + run.line * LINE + BASELINE,
                 { horizontalScale: run.doubled ? 2 : 1, baseline: "alphabetic" });
      }
    });
    if (forPrinting) doc.autoPrint();
    return doc.output("blob");
  }

  return { decodeLayout, make, loadLibrary };
})();
