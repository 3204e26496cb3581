// The coinboard page: the program's 80x25 text screen in a terminal widget,
// its input typed there (the program decodes it as it decodes a terminal's),
// and its saved games in the browser's storage: the folder /saves is kept in
// IndexedDB, loaded before the program starts and written back whenever the
// program is about to wait for a key after it changed a file there. When the
// program ends (F, or any other way), the page says so and offers a new run.
"use strict";

// What each of the 16 text colours looks like here, in the program's own
// (DOS) order; the terminal widget names them in the ANSI order. Chosen so
// that every pair the game writes letters or digits in reaches a contrast of
// 4.5:1: the cursor's background (cyan) is dark, as the coins' light colours
// are written on it, and light red is light enough for the blue board.
const kDosColours = [
  "#000000", "#0000aa", "#00aa00", "#004848", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
  "#555555", "#7676ff", "#55ff55", "#55ffff", "#ff9090", "#ff55ff", "#ffff55", "#ffffff",
];
const kAnsiNames = ["black", "blue", "green", "cyan", "red", "magenta", "yellow", "white"];
function terminalTheme() {
  const theme = { background: kDosColours[0], foreground: kDosColours[7], cursor: kDosColours[7] };
  kAnsiNames.forEach((name, dos) => {
    theme[name] = kDosColours[dos];
    theme["bright" + name[0].toUpperCase() + name.slice(1)] = kDosColours[dos + 8];
  });
  return theme;
}

// The widest font the terminal has, at which its 80 columns are drawn.
const kFontSize = 16;
const terminal = new Terminal({
  cols: 80,
  rows: 25,
  fontSize: kFontSize,
  fontFamily: "'DejaVu Sans Mono', 'Liberation Mono', monospace",
  cursorBlink: true,
  theme: terminalTheme(),
  screenReaderMode: false,
});
const frame = document.getElementById("terminal");
terminal.open(frame);
const status = document.getElementById("status");
const again = document.getElementById("start");
let run = null;

// On a narrow screen the font shrinks until the 80 columns fit the page's
// width (about 8 px on a phone; zooming in reads it); the frame scrolls
// sideways itself should they still not fit.
function fitTerminal() {
  const padding = (el) => { const s = getComputedStyle(el); return parseFloat(s.paddingLeft) + parseFloat(s.paddingRight); };
  const room = frame.parentElement.clientWidth - padding(frame.parentElement) - padding(frame);
  const width = () => frame.querySelector(".xterm-screen").getBoundingClientRect().width;
  let size = kFontSize;
  terminal.options.fontSize = size;
  for (let i = 0; i < 8 && width() > room; i++) {
    size = Math.floor(size * Math.min(room / width(), 0.98) * 4) / 4;
    terminal.options.fontSize = size;
  }
}
window.addEventListener("resize", fitTerminal);
fitTerminal();

// F6, which the game does not use, takes the focus out of the terminal (the
// terminal keeps Tab for the program): to the next control of the page
// after it, or else the page's first.
function leaveTerminal() {
  const controls = Array.from(document.querySelectorAll("a[href], button:not([hidden]), input, textarea"))
    .filter((el) => !frame.contains(el) && !el.closest("[hidden]"));
  const next = controls.find((el) => frame.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
  (next || controls[0]).focus();
}
terminal.attachCustomKeyEventHandler((event) => {
  if (event.key !== "F6") return true;
  if (event.type === "keydown") {
    event.preventDefault();
    leaveTerminal();
  }
  return false;
});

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

// Another page of the site open at the same time keeps its own copy of the
// saves' folder, and IDBFS's own sync (also run by every fsync) makes the
// storage a copy of this page's folder, deleting the games the other page
// saved. This sync merges instead: a file goes the way of its newer copy,
// both ways, and only a file this page had in the storage at its last sync
// and has since removed (a working file renamed into place) is removed.
// Working files of another page are left to it.
function mergingSync(idbfs) {
  if (idbfs.merging) return;
  idbfs.merging = true;
  const mirror = idbfs.syncfs;
  const working = /\/\.[^/]*\.coinboard-[A-Za-z0-9]{6}$/;
  let known = new Set();
  idbfs.syncfs = (mount, populate, callback) => {
    if (populate) {
      return mirror(mount, true, (error) => {
        if (error) return callback(error);
        idbfs.getLocalSet(mount, (e, local) => {
          if (!e) known = new Set(Object.keys(local.entries));
          callback(e);
        });
      });
    }
    idbfs.getLocalSet(mount, (error, local) => {
      if (error) return callback(error);
      idbfs.getRemoteSet(mount, (error, remote) => {
        if (error) return callback(error);
        const time = (set, name) => set.entries[name].timestamp.getTime();
        const toPage = Object.keys(remote.entries).filter((name) => local.entries[name]
          ? time(remote, name) > time(local, name) : !known.has(name) && !working.test(name)).sort();
        const toStorage = Object.keys(local.entries).filter((name) => !remote.entries[name]
          || time(local, name) > time(remote, name)).sort();
        const toRemove = Object.keys(remote.entries).filter((name) => known.has(name) && !local.entries[name])
          .sort().reverse();
        const after = new Set([...Object.keys(local.entries), ...toPage]);
        if (toPage.length + toStorage.length + toRemove.length === 0) {
          known = after;
          return callback(null);
        }
        const transaction = remote.db.transaction([idbfs.DB_STORE_NAME], "readwrite");
        const store = transaction.objectStore(idbfs.DB_STORE_NAME);
        let firstError = null;
        const done = (e) => { if (e && !firstError) firstError = e; };
        transaction.oncomplete = () => {
          if (!firstError) known = after;
          callback(firstError);
        };
        transaction.onerror = (e) => { e.preventDefault(); callback(transaction.error); };
        for (const name of toPage) {
          idbfs.loadRemoteEntry(store, name, (e, entry) => (e ? done(e) : idbfs.storeLocalEntry(name, entry, done)));
        }
        for (const name of toStorage) {
          idbfs.loadLocalEntry(name, (e, entry) => (e ? done(e) : idbfs.storeRemoteEntry(store, name, entry, done)));
        }
        for (const name of toRemove) idbfs.removeRemoteEntry(store, name, done);
      });
    });
  };
}

// The run is over: the page says why and offers a fresh one.
function ended(run, message) {
  if (run.ended) return;
  run.ended = true;
  const done = () => {
    status.textContent = message;
    again.hidden = false;
    if (frame.contains(document.activeElement)) again.focus({ preventScroll: true });
  };
  if (run.FS) syncfs(run.FS, false).then(done);
  else done();
}

function start() {
  again.hidden = true;
  status.textContent = "";
  terminal.reset();
  run = {
    terminal,
    input: [],
    inputArrived: null,
    ended: false,
    // coinboard.html?seed=N deals the game of seed N, as --seed N does.
    arguments: new URLSearchParams(location.search).has("seed")
      ? ["--seed", new URLSearchParams(location.search).get("seed")] : [],
    savedSignature: "",
    preRun: [(module) => {
      const fs = module.FS;
      fs.mkdir("/saves");
      mergingSync(fs.filesystems.IDBFS);
      fs.mount(fs.filesystems.IDBFS, {}, "/saves");
      fs.chdir("/saves");
      // Only /saves reaches the browser's storage: every other folder of the
      // program's file system is read-only, so that a save named outside it
      // ("/tmp/x", "../x") is refused instead of said saved and lost.
      const keepOut = (dir) => {
        for (const name of fs.readdir(dir)) {
          const child = (dir === "/" ? "" : dir) + "/" + name;
          if (name === "." || name === ".." || child === "/saves" || child === "/proc") continue;
          if (fs.isDir(fs.lstat(child).mode)) keepOut(child);
        }
        fs.chmod(dir, 0o555);
      };
      keepOut("/");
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
      run.savedSignature = savesSignature(run.FS);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onExit(code) {
      run.exitCode = code;
      ended(run, code === 0 ? "The game has ended." : "coinboard ended with status " + code + ".");
    },
    onAbort(what) {
      ended(run, "coinboard stopped on an error (" + what + ").");
    },
  };
  window.coinboardRun = run;
  createCoinboard(run).catch(() => {});
  terminal.focus();
}

terminal.onData((data) => {
  if (!run || run.ended) return;
  for (const c of data) run.input.push(c.codePointAt(0));
  if (run.inputArrived) run.inputArrived();
});
again.addEventListener("click", start);

// The program with the searches on wasm SIMD where the browser validates a
// module that uses it (a function returning a v128 constant), else the
// plain build; coinboard.html?build=plain asks for the plain one.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
  10, 22, 1, 20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
const build = new URLSearchParams(location.search).get("build") !== "plain" && WebAssembly.validate(kSimdProbe)
  ? "simd" : "plain";
window.coinboardBuild = build;
const program = document.createElement("script");
program.src = build === "simd" ? "coinboard.js" : "coinboard-plain.js";
program.addEventListener("load", start);
program.addEventListener("error", () => { status.textContent = "coinboard could not be loaded (" + program.src + ")."; });
document.body.appendChild(program);
