// The vesko page: each Run hands the file to the page's worker
// (vesko-worker.js), which starts a fresh instance of the program on it, as
// `vesko [--pov37] -- NAME` in a folder of its own holding the files given
// to the page, and makes the unified diff between the file and the result
// (a page has no diff program). The page shows the program's screen and the
// diff and offers the result for download.
//
// The text box holds the file as text; the page keeps what the text box
// cannot: the line end of every line (CR LF, LF or CR, from the file or
// from the paste event), the file's bytes while it is as it came, and
// whether it was read as code page 437 (a file that is not valid UTF-8),
// in which it then goes back.
"use strict";

// Code page 437's upper half, for showing files that are not UTF-8.
const kCp437High =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
// A file larger than this stays out of the text box, which grows slow with it.
const kShowLimit = 256 * 1024;
// Screen lines shown at most, the first and the last half of them.
const kScreenLinesShown = 2000;
// Diff lines put on the page in one go: each batch is a short task.
const kDiffBatch = 400;

const source = document.getElementById("source");
const nameField = document.getElementById("name");
const screen = document.getElementById("screen");
const diffView = document.getElementById("diff");
const download = document.getElementById("download");
const runButton = document.getElementById("run");
const fileInput = document.getElementById("file");
const fileNote = document.getElementById("file-note");
const runNote = document.getElementById("run-note");
const switchNote = document.getElementById("switch-note");

// The file being edited: the line end after each line of the text box,
// the one new lines get, its bytes while unedited (or while too large to
// show) or the text of a paste too large to show, the encoding it goes
// back in, and the other files given with it.
let doc = { ends: [], newEnd: "\n", bytes: null, cp437: false, big: false, others: [] };
let shown = source.value;  // the text box's value as `doc` knows it
let pasteEnds = null;      // a paste's line ends and span, until the text box takes it
let result = null;         // { name, bytes } of the last successful run
let runId = 0;

const stopButton = document.getElementById("stop");
let worker = null;

// A run that goes on too long is stopped with its worker; the next run
// starts a fresh one.
function startWorker() {
  worker = new Worker("vesko-worker.js");
  worker.onerror = (e) => {
    finished();
    runNote.textContent = "vesko could not start on this page: " + (e.message || "the worker failed");
  };
}
startWorker();

function finished() {
  runButton.disabled = false;
  stopButton.hidden = true;
}

const endsOf = (text) => text.match(/\r\n|\n|\r/g) || [];
const count = (text, from, to) => {
  let n = 0;
  for (let i = text.indexOf("\n", from); i !== -1 && i < to; i = text.indexOf("\n", i + 1)) n++;
  return n;
};
const sizeText = (n) => n < 1024 ? n + " bytes" : n < 1024 * 1024 ? (n / 1024).toFixed(0) + " KB" : (n / 1048576).toFixed(1) + " MB";
doc.ends = endsOf(source.value);

function isUtf8(bytes) {
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}

function cp437Text(bytes) {
  let text = "";
  for (const b of bytes) text += b < 128 ? String.fromCharCode(b) : kCp437High[b - 128];
  return text;
}

// Shows that the file is too large for the text box, which is left empty.
function showTooLarge(what, size) {
  source.value = "";
  source.placeholder = `${what}: ${sizeText(size)}, too large to show here. Run works on it as it is; typing here starts a new file.`;
  fileNote.textContent = `${what}: ${sizeText(size)}, not shown (too large for the text box); Run takes it byte for byte.`;
}

// Makes `bytes` the file, shown in the text box when it is not too large.
function load(bytes, name, others, what) {
  const cp437 = !isUtf8(bytes);
  doc = { ends: [], newEnd: "\n", bytes, cp437, big: bytes.length > kShowLimit, others };
  if (name) nameField.value = name;
  if (doc.big) {
    showTooLarge(what, bytes.length);
  } else {
    const text = cp437 ? cp437Text(bytes) : new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
    doc.ends = endsOf(text);
    doc.newEnd = doc.ends[0] || "\n";
    source.value = text;
    fileNote.textContent = `${what}: ${sizeText(bytes.length)}` + (cp437 ? ", read as code page 437 (it is not UTF-8); it goes back in code page 437." : ".");
  }
  if (others.length > 0) fileNote.textContent += " Given with it: " + others.map((f) => f.name).join(", ") + ".";
  shown = source.value;
  pasteEnds = null;
}

// The picked or dropped files: the first .inc (or the first) is the one to
// run, the others lie beside it in the program's folder.
async function take(fileList) {
  const files = await Promise.all(Array.from(fileList, async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
  if (files.length === 0) return;
  const main = files.find((f) => f.name.includes(".inc")) || files[0];
  load(main.bytes, main.name, files.filter((f) => f !== main), main.name);
}

// A file that no longer comes from the picker: the picker forgets its files.
function unpicked(others) {
  doc = { ends: [], newEnd: "\n", bytes: null, cp437: false, big: false, others };
  fileInput.value = "";
  fileNote.textContent = "";
  source.placeholder = "";
}

// The text box changed in one place: the line ends before and after the
// change stay theirs; the line breaks typed or pasted there get the paste's
// ends or the file's first one.
function edited() {
  const before = shown, after = source.value;
  if (doc.big) unpicked(doc.others);
  // The changed span: the paste's selection when the text box took the
  // paste as it was, otherwise what differs between the two texts.
  let head, tail, inserted = null;
  const p = pasteEnds;
  if (p && after.length === before.length - (p.end - p.start) + p.length &&
      after.startsWith(before.slice(0, p.start)) && after.endsWith(before.slice(p.end))) {
    head = p.start;
    tail = before.length - p.end;
    inserted = p.ends;
  } else {
    head = 0;
    const most = Math.min(before.length, after.length);
    while (head < most && before.charCodeAt(head) === after.charCodeAt(head)) head++;
    tail = 0;
    while (tail < most - head && before.charCodeAt(before.length - 1 - tail) === after.charCodeAt(after.length - 1 - tail)) tail++;
  }
  const kept = count(before, 0, head);
  const removed = count(before, head, before.length - tail);
  const added = count(after, head, after.length - tail);
  if (inserted === null || inserted.length !== added) inserted = new Array(added).fill(doc.newEnd);
  if (p && head === 0 && tail === 0) {
    // The whole text replaced by a paste: a new file with the paste's ends.
    unpicked([]);
    doc.newEnd = inserted[0] || "\n";
  }
  doc.ends = doc.ends.slice(0, kept).concat(inserted, doc.ends.slice(kept + removed));
  doc.bytes = null;
  shown = after;
  pasteEnds = null;
}

// A paste's line ends, which the text box turns into LF, are taken here,
// with the span it replaces.
function onPaste(e) {
  const text = e.clipboardData.getData("text/plain");
  if (text.length > kShowLimit) {
    // Kept as the paste's text, which the worker encodes.
    e.preventDefault();
    unpicked([]);
    doc.raw = text;
    doc.big = true;
    showTooLarge("Pasted text", text.length);
    shown = "";
    pasteEnds = null;
    return;
  }
  pasteEnds = { ends: endsOf(text), start: source.selectionStart, end: source.selectionEnd,
    length: text.replace(/\r\n?/g, "\n").length };
}

function showScreen(ran) {
  const text = new TextDecoder("utf-8").decode(ran.out) + new TextDecoder("utf-8").decode(ran.err);
  let lines = text.split("\n");
  if (lines.length > kScreenLinesShown) {
    const half = kScreenLinesShown / 2;
    lines = [...lines.slice(0, half), `(${lines.length - kScreenLinesShown} lines more)`, ...lines.slice(-half)];
  }
  screen.textContent = lines.join("\n") + (ran.code === 0 ? "" : "(exit status " + ran.code + ")\n");
}

// The diff's lines, a batch a task, so that a long diff never holds the page.
function showDiff(diff, id) {
  diffView.textContent = "";
  if (diff.tooLong) {
    diffView.textContent = `Too many changes to show in time (the diff stopped after ${(diff.ms / 1000).toFixed(1)} s):\n` +
      `${diff.removed.toLocaleString("en")} lines of the file changed or removed,\n` +
      `${diff.added.toLocaleString("en")} lines changed or added.\nThe download holds the whole result.`;
    return Promise.resolve();
  }
  if (diff.lines.length === 0) {
    diffView.textContent = "(no change)";
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    let next = 0;
    const batch = () => {
      if (id !== runId) return resolve();
      const part = document.createDocumentFragment();
      for (const line of diff.lines.slice(next, next + kDiffBatch)) {
        const span = document.createElement("span");
        if (line.startsWith("@@")) span.className = "diff-hunk";
        else if (next >= 2 && line.startsWith("+")) span.className = "diff-add";
        else if (next >= 2 && line.startsWith("-")) span.className = "diff-del";
        span.textContent = line + "\n";
        part.appendChild(span);
        next++;
      }
      diffView.appendChild(part);
      if (next < diff.lines.length) return setTimeout(batch, 0);
      if (diff.more > 0) diffView.appendChild(document.createTextNode(`(${diff.more.toLocaleString("en")} more lines of the diff not shown)\n`));
      resolve();
    };
    batch();
  });
}

const pov37Chosen = () => document.querySelector("input[name=mode]:checked").value === "pov37";

// The files named on the file's "#include" lines: the page has no POV-Ray
// library, so only those given to it are there for the program.
function includesNote(names, fileName) {
  if (names.length === 0) return "";
  const given = new Set(doc.others.map((f) => f.name));
  const missing = names.filter((n) => !given.has(n));
  return `${fileName} includes ${names.join(", ")}` + (missing.length ? `; not given here: ${missing.join(", ")}` : ", all given here") +
    `. vesko ran it in a folder holding the files given here and nothing else (${[fileName, ...doc.others.map((f) => f.name)].join(", ")}): ` +
    "POV-Ray's own library is not on this page, so an included file is there for vesko only when it is picked or dropped with the file.";
}

function run() {
  const id = ++runId;
  const name = nameField.value.trim() || "scene.inc";
  // One name in the working folder: no slashes, no NUL, not "." or "..".
  let fileName = name.replace(/[\/\0]/g, "_");
  if (fileName === "." || fileName === "..") fileName = "scene.inc";
  // A lone "-" would be standard input, which is empty here: the file named so.
  if (fileName === "-") fileName = "./-";
  const pov37 = pov37Chosen();
  download.disabled = true;
  runButton.disabled = true;
  stopButton.hidden = false;
  result = null;
  switchNote.hidden = true;
  runNote.textContent = "Running…";
  screen.textContent = "";
  diffView.textContent = "";
  const text = doc.bytes || doc.raw !== undefined ? null : source.value;
  worker.onmessage = async (e) => {
    const ran = e.data;
    if (ran.id !== id) return;
    finished();
    if (ran.refused) {
      const r = ran.refused;
      const code = "U+" + r.code.toString(16).toUpperCase().padStart(4, "0");
      runNote.textContent = `Not run: line ${r.line} holds "${r.char}" (${code}), which code page 437 has no place for. ` +
        "This file was read as code page 437 (it is not valid UTF-8) and goes back in it: remove the character or write it otherwise.";
      window.veskoLast = ran;
      return;
    }
    showScreen(ran);
    runNote.textContent = includesNote(ran.includes, fileName);
    if (ran.code === 0 && ran.file) {
      result = { name: fileName, bytes: ran.file };
      download.disabled = false;
      await showDiff(ran.diff, id);
    } else {
      diffView.textContent = "(the file is left unchanged)";
      if (ran.pov37Accepts) switchNote.hidden = false;
    }
    window.veskoLast = ran;  // for the page's test
  };
  worker.postMessage({ id, text, raw: doc.raw, ends: doc.ends, cp437: doc.cp437, bytes: doc.bytes, name: fileName, shownName: name,
    others: doc.others, pov37, tryPov37: !pov37 });
}

source.addEventListener("paste", onPaste);
source.addEventListener("input", edited);
fileInput.addEventListener("change", (e) => take(e.target.files));
const drop = document.getElementById("drop");
drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  take(e.dataTransfer.files);
});
runButton.addEventListener("click", run);
stopButton.addEventListener("click", () => {
  worker.terminate();
  startWorker();
  runId++;
  finished();
  runNote.textContent = "Stopped: the file is left as it was.";
  window.veskoLast = { stopped: true };
});
document.getElementById("switch").addEventListener("click", () => {
  document.querySelector("input[name=mode][value=pov37]").checked = true;
  run();
});
download.addEventListener("click", () => {
  if (!result) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([result.bytes], { type: "application/octet-stream" }));
  link.download = result.name.split("/").pop();
  link.click();
  URL.revokeObjectURL(link.href);
});
