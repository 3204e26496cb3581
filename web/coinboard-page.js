// The coinboard page: the program's 80x25 text screen in a terminal widget,
// its input typed there (the program decodes it as it decodes a terminal's),
// and its saved games in the browser's storage: the folder /saves is kept in
// IndexedDB, loaded before the program starts and written back whenever the
// program is about to wait for a key after it changed a file there.
"use strict";

const terminal = new Terminal({
  cols: 80,
  rows: 25,
  fontSize: 16,
  fontFamily: "'DejaVu Sans Mono', 'Liberation Mono', monospace",
  cursorBlink: true,
  theme: { background: "#000000", foreground: "#aaaaaa" },
});
terminal.open(document.getElementById("terminal"));
const status = document.getElementById("status");
const again = document.getElementById("start");
let run = null;

// Names, sizes and times of the saved games: what the storage was last given.
function savesSignature(fs) {
  return fs.readdir("/saves").filter((n) => n !== "." && n !== "..").map((n) => {
    const s = fs.stat("/saves/" + n);
    return n + ":" + s.size + ":" + s.mtime.getTime();
  }).join("/");
}

function syncfs(fs, populate) {
  return new Promise((resolve) => fs.syncfs(populate, (error) => {
    if (error) status.textContent = "The browser's storage could not be used: " + error;
    resolve();
  }));
}

function start() {
  again.hidden = true;
  status.textContent = "";
  terminal.reset();
  run = {
    terminal,
    input: [],
    inputArrived: null,
    // coinboard.html?seed=N deals the game of seed N, as --seed N does.
    arguments: new URLSearchParams(location.search).has("seed")
      ? ["--seed", new URLSearchParams(location.search).get("seed")] : [],
    savedSignature: "",
    preRun: [(module) => {
      const fs = module.FS;
      fs.mkdir("/saves");
      fs.mount(fs.filesystems.IDBFS, {}, "/saves");
      fs.chdir("/saves");
      module.addRunDependency("saves");
      syncfs(fs, true).then(() => {
        module.savedSignature = savesSignature(fs);
        module.removeRunDependency("saves");
      });
    }],
    async syncSaves() {
      const signature = savesSignature(run.FS);
      if (signature === run.savedSignature) return;
      await syncfs(run.FS, false);
      run.savedSignature = signature;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onExit(code) {
      run.ended = true;
      syncfs(run.FS, false).then(() => {
        status.textContent = "coinboard ended (status " + code + ").";
        again.hidden = false;
      });
    },
  };
  window.coinboardRun = run;
  createCoinboard(run);
  terminal.focus();
}

terminal.onData((data) => {
  if (!run || run.ended) return;
  for (const c of data) run.input.push(c.codePointAt(0));
  if (run.inputArrived) run.inputArrived();
});
again.addEventListener("click", start);
start();
