// The vesko page: each Run starts a fresh instance of the program on the
// text in the page's memory file system, as `vesko [--pov37] NAME` in an
// empty folder; it shows what the program wrote on the screen, the unified
// diff between the text and the result (made here: a page has no diff
// program), and offers the result for download. The text area holds the
// file as text; a picked or dropped file is kept byte for byte.
"use strict";

// Code page 437's upper half, for showing plain-mode files.
const kCp437High =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

const source = document.getElementById("source");
const nameField = document.getElementById("name");
const screen = document.getElementById("screen");
const diffView = document.getElementById("diff");
const download = document.getElementById("download");
let picked = null;  // the bytes of a picked or dropped file, while the text is as it came
let result = null;  // { name, bytes } of the last successful run

function isUtf8(bytes) {
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}

// Text of a file: UTF-8 when it is, code page 437 otherwise.
function textOf(bytes) {
  if (isUtf8(bytes)) return new TextDecoder("utf-8").decode(bytes);
  let text = "";
  for (const b of bytes) text += b < 128 ? String.fromCharCode(b) : kCp437High[b - 128];
  return text;
}

function take(file) {
  file.arrayBuffer().then((buffer) => {
    picked = new Uint8Array(buffer);
    source.value = textOf(picked);
    if (file.name.includes(".inc")) nameField.value = file.name;
  });
}

function inputBytes() {
  return picked !== null ? picked : new TextEncoder().encode(source.value);
}

// Runs the program on `bytes` as file `name`; resolves to its exit status,
// the bytes it wrote to standard output and error, and the file afterwards.
function runVesko(bytes, name, pov37) {
  return new Promise((resolve) => {
    const out = [], err = [];
    const module = {
      arguments: pov37 ? ["--pov37", name] : [name],
      preRun: [() => {
        const fs = module.FS;
        fs.init(null, (c) => { if (c !== null) out.push(c); }, (c) => { if (c !== null) err.push(c); });
        fs.mkdir("/work");
        fs.chdir("/work");
        fs.writeFile(name, bytes);
      }],
      onExit(code) {
        let file = null;
        try {
          file = module.FS.readFile(name);
        } catch (e) { /* no file left to read */ }
        resolve({ code, out: new Uint8Array(out), err: new Uint8Array(err), file });
      },
      // A run that cannot go on (out of memory, say) ends without an exit.
      onAbort(what) {
        resolve({ code: -1, out: new Uint8Array(out), err: new TextEncoder().encode("vesko stopped: " + what + "\n"), file: null });
      },
    };
    createVesko(module).catch((e) => module.onAbort(e));
  });
}

function showDiff(name, before, after) {
  diffView.textContent = "";
  const patch = Diff.createTwoFilesPatch(name, name, textOf(before), textOf(after), "", "", { context: 3 });
  // Without the package's own header lines ("Index: NAME" and a rule).
  const lines = patch.split("\n").filter((l) => !l.startsWith("Index: ") && !/^=+$/.test(l));
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  if (lines.every((l) => !l.startsWith("@@"))) {
    diffView.textContent = "(no change)";
    return;
  }
  for (const line of lines) {
    const span = document.createElement("span");
    if (line.startsWith("+") && !line.startsWith("+++")) span.className = "diff-add";
    else if (line.startsWith("-") && !line.startsWith("---")) span.className = "diff-del";
    else if (line.startsWith("@@")) span.className = "diff-hunk";
    span.textContent = line + "\n";
    diffView.appendChild(span);
  }
}

async function run() {
  const name = nameField.value.trim() || "scene.inc";
  const pov37 = document.querySelector("input[name=mode]:checked").value === "pov37";
  const bytes = inputBytes();
  download.disabled = true;
  result = null;
  // One name in the working folder: no slashes, no NUL, not "." or "..".
  let fileName = name.replace(/[\/\0]/g, "_");
  if (fileName === "." || fileName === "..") fileName = "scene.inc";
  const ran = await runVesko(bytes, fileName, pov37);
  const decoder = new TextDecoder("utf-8");
  screen.textContent = decoder.decode(ran.out) + decoder.decode(ran.err) + (ran.code === 0 ? "" : "(exit status " + ran.code + ")\n");
  if (ran.code === 0 && ran.file) {
    result = { name: fileName, bytes: ran.file };
    showDiff(name, bytes, ran.file);
    download.disabled = false;
  } else {
    diffView.textContent = "(the file is left unchanged)";
  }
  window.veskoLast = ran;  // for the page's test
}

source.addEventListener("input", () => { picked = null; });
document.getElementById("file").addEventListener("change", (e) => { if (e.target.files[0]) take(e.target.files[0]); });
const drop = document.getElementById("drop");
drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  if (e.dataTransfer.files[0]) take(e.dataTransfer.files[0]);
});
document.getElementById("run").addEventListener("click", run);
download.addEventListener("click", () => {
  if (!result) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([result.bytes], { type: "application/octet-stream" }));
  link.download = result.name.split("/").pop();
  link.click();
  URL.revokeObjectURL(link.href);
});
