// The pages in a real browser (headless Chromium driven by puppeteer-core):
// node browser_test.mjs SITE_URL VESKO [--measure]
// VESKO is the desktop build of vesko, whose output the page must match
// byte for byte. With --measure, also prints the speed and size figures.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";
import puppeteer from "puppeteer-core";

const [site, vesko, ...flags] = process.argv.slice(2);
const measure = flags.includes("--measure");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
let failures = 0;
// SCREENSHOTS=DIR keeps a picture of each page as the test saw it.
const shots = process.env.SCREENSHOTS;
const screenshot = async (page, name) => { if (shots) await page.screenshot({ path: path.join(shots, name + ".png") }); };
const fail = (what) => { console.log("FAIL: " + what); failures++; };
const pass = (what) => console.log("ok: " + what);
const check = (ok, what) => (ok ? pass(what) : fail(what));
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, fn, what, timeout = 20000, ...args) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, ...args);
    return true;
  } catch (e) {
    fail(what + " (timed out)");
    return false;
  }
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pages-profile-"));
const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--mute-audio"];
// Chromium refuses to start as root with its sandbox; only then is it turned off.
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, args, userDataDir: profile });

async function open(name, viewport = { width: 1100, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (e) => fail(name + ": page error: " + e.message));
  await page.goto(site + "/" + name);
  return page;
}

// The CPU seconds of the browser's processes (all of them), from /proc.
function browserCpuSeconds() {
  const root = browser.process().pid;
  const parents = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (e) { /* ended meanwhile */ }
  }
  let ticks = 0;
  for (const [pid, t] of times) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) { ticks += t; break; }
    }
  }
  return ticks / 100;
}

async function cubePage(name, hz) {
  const page = await open(name + ".html");
  if (!(await waitFor(page, () => window.cubeRun && window.cubeRun.retraces > 10, name + " starts"))) return page;
  await sleep(500);
  const picture = () => page.evaluate(() => document.getElementById("screen").toDataURL());
  const first = await picture();
  await sleep(300);
  check(first !== (await picture()), name + ": two reads of the canvas differ");
  const counters = () => page.evaluate(() => ({
    retraces: cubeRun.retraces, clock: cubeRun._display_clock_ms(), pictures: cubeRun.pictures, shown: window.shownPictures,
    blank: cubeRun.blankPictures || 0, now: performance.now() }));
  const a = await counters();
  await sleep(2000);
  const b = await counters();
  const rate = (b.retraces - a.retraces) / ((b.clock - a.clock) / 1000);
  check(Math.abs(rate - hz) <= 1, `${name}: ${rate.toFixed(2)} retraces per second of its clock (${hz} due)`);
  check(b.blank === a.blank, name + ": no blank picture while it runs");
  if (measure) {
    // The pictures shown: the animation frames of the page (one per picture
    // the screen shows) at which the canvas holds a picture it did not hold
    // at the frame before.
    await page.evaluate(() => {
      window.shownPictures = 0;
      let drawn = cubeRun.pictures;
      const frame = () => {
        if (cubeRun.pictures !== drawn) window.shownPictures++;
        drawn = cubeRun.pictures;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    const cpu0 = browserCpuSeconds();
    const m0 = await counters();
    await sleep(10000);
    const m1 = await counters();
    const cpu1 = browserCpuSeconds();
    const seconds = (m1.now - m0.now) / 1000;
    console.log(`measure: ${name}: ${((m1.shown - m0.shown) / seconds).toFixed(1)} pictures shown ` +
      `(${((m1.pictures - m0.pictures) / seconds).toFixed(1)} drawn) and ` +
      `${((m1.retraces - m0.retraces) / seconds).toFixed(1)} retraces per real second, ${m1.blank - m0.blank} blank; ` +
      `browser CPU ${(100 * (cpu1 - cpu0) / seconds).toFixed(1)} % of a core over ${seconds.toFixed(1)} s`);
  }
  await screenshot(page, name);
  await page.focus("#screen");
  await page.keyboard.press("Shift");
  await sleep(200);
  check(await page.evaluate(() => !cubeRun.ended), name + ": Shift alone leaves it running");
  await page.keyboard.press("x");
  if (await waitFor(page, () => cubeRun.ended, name + " ends on a key", 5000)) {
    check(await page.evaluate(() => cubeRun.exitCode === 0), name + ": ends with status 0");
  }
  if (name === "cubex") {
    await waitFor(page, () => document.getElementById("output").textContent.includes("c`est fini!"),
      "cubex: its closing text shows below the picture", 3000);
  }
  await screenshot(page, name + "-ended");
  await page.close();
}

// coinboard's screen as text lines, 1 to 25.
const screenText = (page) => page.evaluate(() => {
  const buffer = terminal.buffer.active;
  const lines = [""];
  for (let y = 0; y < 25; y++) lines.push(buffer.getLine(y).translateToString(true));
  return lines;
});
const screenHas = (text) => (t) => {
  const buffer = terminal.buffer.active;
  for (let y = 0; y < 25; y++) if (buffer.getLine(y).translateToString(true).includes(t)) return true;
  return false;
};
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const desktop = { width: 1280, height: 800 };
const label = (lines, col, row) => lines[2 * row + 1].slice(6 * col - 1, 6 * col + 2);

// The contrast ratio of two colours given as "#rrggbb" or "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (colour) => {
    const c = colour.startsWith("#") ? [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16))
      : colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const [r, g, bl] = c.map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [dark, light] = [luminance(a), luminance(b)].sort((x, y) => x - y);
  return (light + 0.05) / (dark + 0.05);
}

// coinboard's pairs of colours in which the screen shows letters or digits
// now, as "#fg on #bg" with the count of such cells.
const drawnPairs = (page) => page.evaluate(() => {
  const theme = terminal.options.theme;
  const names = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"];
  const ansi = [...names, ...names.map((n) => "bright" + n[0].toUpperCase() + n.slice(1))].map((n) => theme[n]);
  const colour = (palette, isDefault, index, fallback) => (isDefault ? fallback : palette ? ansi[index] : "#" + index.toString(16).padStart(6, "0"));
  const pairs = {};
  const buffer = terminal.buffer.active;
  for (let y = 0; y < 25; y++) {
    const line = buffer.getLine(y);
    for (let x = 0; x < 80; x++) {
      const cell = line.getCell(x);
      if (!/[\p{L}\p{N}]/u.test(cell.getChars())) continue;
      let fg = colour(cell.isFgPalette(), cell.isFgDefault(), cell.getFgColor(), theme.foreground);
      let bg = colour(cell.isBgPalette(), cell.isBgDefault(), cell.getBgColor(), theme.background);
      if (cell.isInverse()) [fg, bg] = [bg, fg];
      // A blinking cell in the dark half of its period shows no letter.
      if (fg === bg) continue;
      const key = fg + " on " + bg;
      pairs[key] = (pairs[key] || 0) + 1;
    }
  }
  return pairs;
});

async function typeKeys(page, keys) {
  for (const k of keys) {
    await page.keyboard.press(k);
    await sleep(60);
  }
}

async function coinboardPage() {
  let page = await open("coinboard.html?seed=42");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard shows its screen", 20000, "(F)in"))) return;
  let lines = await screenText(page);
  check(lines[1].includes("A     B     C") && lines[2].includes("JOUEUR"), "coinboard: the board and the panel are shown");
  check(label(lines, 5, 5) === "███", "coinboard: the cursor stands on the empty centre");
  check(await page.evaluate(() => coinboardBuild === "simd"), "coinboard: a browser with wasm SIMD gets the SIMD build");
  // The cursor blinks: its blocks show in the colour of the board, then in
  // that of the cursor's background.
  const cursorColours = new Set();
  for (let i = 0; i < 8; i++) {
    cursorColours.add(await page.evaluate(() => terminal.buffer.active.getLine(10).getCell(30).getFgColor()));
    await sleep(100);
  }
  check(cursorColours.size === 2, "coinboard: the cursor blinks");
  await page.evaluate(() => terminal.focus());
  if (measure) {
    // From a key typed to the program's answer written to the terminal.
    const latencies = [];
    for (const key of ["ArrowLeft", "ArrowRight", "ArrowLeft", "ArrowRight", "ArrowLeft", "ArrowRight"]) {
      await page.evaluate(() => {
        window.keyAnswered = new Promise((resolve) => {
          const sub = terminal.onWriteParsed(() => { sub.dispose(); resolve(performance.now()); });
        });
        window.keyTypedAt = performance.now();
      });
      await page.keyboard.press(key);
      latencies.push(await page.evaluate(async () => (await window.keyAnswered) - window.keyTypedAt));
      await sleep(100);
    }
    latencies.sort((x, y) => x - y);
    console.log(`measure: coinboard: key answered in ${latencies[latencies.length >> 1].toFixed(1)} ms ` +
      `(median of ${latencies.length}; ${latencies.map((l) => l.toFixed(1)).join(", ")})`);
  }
  await typeKeys(page, ["ArrowUp", "Enter"]);
  const answered = await waitFor(page, () => {
    const t = terminal.buffer.active.getLine(12).translateToString(true);
    return /[1-9]/.test(t);
  }, "coinboard: the computer answers the move", 60000);
  lines = await screenText(page);
  check(answered && ["   ", "███"].includes(label(lines, 5, 4)), "coinboard: the cursor keys and Enter took E4");
  check(!/0\.0 .*0\.0/.test(lines[4]), "coinboard: the scores changed after two moves");
  await sleep(500);
  await screenshot(page, "coinboard");
  // The board's columns: the panel's counters start again with a loaded game.
  const board = async () => (await screenText(page)).slice(2, 21).map((l) => l.slice(0, 56));
  const saved = await board();
  await page.keyboard.press("s");
  if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a file name to save", 5000, "Nom du fichier"))) return;
  await page.keyboard.type("partie", { delay: 30 });
  await page.keyboard.press("Enter");
  await sleep(1500);
  // Only the saves' folder is kept: a name outside it is refused, never said saved.
  for (const outside of ["/tmp/partie", "../partie"]) {
    await page.keyboard.press("s");
    if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a name outside the saves", 5000, "Nom du fichier"))) return;
    await page.keyboard.type(outside, { delay: 30 });
    await page.keyboard.press("Enter");
    const refused = await waitFor(page, screenHas("Partie non sauvée : permission refusée"),
      `coinboard: a save as ${outside} is refused`, 5000, "Partie non sauvée : permission refusée");
    if (refused) pass(`coinboard: a save as ${outside} is refused`);
    await page.keyboard.press("x");
    await sleep(300);
  }
  await page.close();

  page = await open("coinboard.html?seed=7");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts again after a reload", 20000, "(F)in"))) return;
  await page.evaluate(() => terminal.focus());
  await page.keyboard.press("c");
  if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a file name to load", 5000, "Nom du fichier"))) return;
  await page.keyboard.type("partie", { delay: 30 });
  await page.keyboard.press("Enter");
  await sleep(800);
  const loaded = await board();
  check(JSON.stringify(loaded) === JSON.stringify(saved), "coinboard: the game saved before the reload loads again");
  await screenshot(page, "coinboard-loaded");
  if (JSON.stringify(loaded) !== JSON.stringify(saved)) console.log(saved.join("\n") + "\n----\n" + loaded.join("\n"));
  await page.close();

  // A deep search on the page's thread, started by the mouse: the thinking
  // line counts, and Esc stops it; the game goes on.
  page = await open("coinboard.html?seed=42");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts for a deep search", 20000, "(F)in"))) return;
  await page.evaluate(() => terminal.focus());
  await typeKeys(page, ["o", "h", "o", "m"]);
  if (!(await waitFor(page, screenHas("Profondeur:"), "coinboard asks for a depth", 5000, "Profondeur:"))) return;
  // Deep enough that even the SIMD build thinks for seconds.
  await page.keyboard.type("16", { delay: 30 });
  await typeKeys(page, ["Enter"]);
  // No time limit: the depth alone.
  if (!(await waitFor(page, screenHas("Temps (s):"), "coinboard asks for a time limit", 5000, "Temps (s):"))) return;
  await typeKeys(page, ["Enter"]);
  // The hint stays the player's algorithm's.
  if (!(await waitFor(page, screenHas("Conseil par"), "coinboard asks who gives the hint", 5000, "Conseil par"))) return;
  await typeKeys(page, ["a"]);
  // The move by the mouse: a click on E4's label brings the cursor there, a
  // second click takes it.
  const box = await (await page.$(".xterm-screen")).boundingBox();
  const clickCell = (col, row) => page.mouse.click(box.x + (col - 0.5) * box.width / 80, box.y + (row - 0.5) * box.height / 25);
  await clickCell(30, 9);
  await sleep(300);
  check(!(await screenText(page))[11].includes("███"), "coinboard: a click on a square brings the cursor there");
  await clickCell(30, 9);
  const thinking = () => page.evaluate(() => terminal.buffer.active.getLine(21).translateToString(true));
  if (!(await waitFor(page, screenHas("Je réfléchis"), "coinboard shows that it is thinking", 5000, "Je réfléchis"))) return;
  const first = await thinking();
  await sleep(1200);
  const later = await thinking();
  check(first !== later && /\d+,\d s/.test(later), `coinboard: the thinking line counts ("${first.trim()}", then "${later.trim()}")`);
  await screenshot(page, "coinboard-thinking");
  await page.keyboard.press("Escape");
  // The thinking line gives way to the computer's move.
  await waitFor(page, () => /^ORDI prend [A-I][1-9] : /.test(terminal.buffer.active.getLine(21).translateToString(true).trim()),
    "coinboard: Esc stops the search and line 22 names the computer's move", 5000);
  check(/[1-9]/.test((await screenText(page))[13]), "coinboard: the stopped search played its move");
  await page.close();
}

// Two pages of coinboard open at once, each saving a game: a page that
// opens later loads both (a page's sync once made the storage a copy of
// its own folder, deleting the other's games).
async function coinboardTwoPages() {
  const pages = [];
  for (const name of ["pagea", "pageb"]) {
    const page = await open("coinboard.html?seed=3");
    if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts on two pages", 20000, "(F)in"))) return;
    pages.push([page, name]);
  }
  for (const [page, name] of pages) {
    await page.bringToFront();
    await page.evaluate(() => terminal.focus());
    await page.keyboard.press("s");
    if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a name on two pages", 5000, "Nom du fichier"))) return;
    await page.keyboard.type(name, { delay: 30 });
    await page.keyboard.press("Enter");
    await waitFor(page, screenHas("Partie sauvée"), `coinboard saves ${name}`, 5000, "Partie sauvée");
    await sleep(500);
  }
  for (const [page] of pages) await page.close();
  const page = await open("coinboard.html?seed=3");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts after two pages saved", 20000, "(F)in"))) return;
  await page.evaluate(() => terminal.focus());
  for (const [, name] of pages) {
    await page.keyboard.press("c");
    if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a name to load", 5000, "Nom du fichier"))) return;
    await page.keyboard.type(name, { delay: 30 });
    await page.keyboard.press("Enter");
    if (await waitFor(page, screenHas("Partie chargée : " + name), `coinboard: ${name}, saved on its own page, loads`, 5000,
      "Partie chargée : " + name)) pass(`coinboard: ${name}, saved on its own page, loads`);
  }
  await page.close();
}

// F ends coinboard: the page says that the game has ended and offers a new
// one, which starts the program again on a fresh board.
async function coinboardEnds() {
  const page = await open("coinboard.html?seed=7");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts to be ended", 20000, "(F)in"))) return;
  const board = async () => (await screenText(page)).slice(2, 21).map((l) => l.slice(0, 56)).join("\n");
  const first = await board();
  await page.evaluate(() => terminal.focus());
  await page.keyboard.press("f");
  if (!(await waitFor(page, () => !document.getElementById("start").hidden, "coinboard: F ends the game and a new one is offered", 5000))) return;
  check(await page.evaluate(() => document.getElementById("status").textContent.includes("The game has ended")
    && coinboardRun.exitCode === 0), "coinboard: the page says that the game has ended");
  check(await page.evaluate(() => document.activeElement.id === "start"), "coinboard: the offer to start again has the focus");
  await screenshot(page, "coinboard-ended");
  await page.keyboard.press("Enter");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts again after F", 20000, "(F)in"))) return;
  check((await board()) === first && (await page.evaluate(() => document.getElementById("start").hidden)),
    "coinboard: the new run deals a fresh board");
  await page.evaluate(() => terminal.focus());
  await typeKeys(page, ["ArrowUp"]);
  check(!(await screenText(page))[11].includes("███"), "coinboard: the new run takes keys");
  await page.close();
}

// The plain build, which the page loads where the browser has no wasm SIMD
// (coinboard.html?build=plain forces it): it plays as the other does.
async function coinboardPlainBuild() {
  const page = await open("coinboard.html?seed=42&build=plain");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard's plain build starts", 20000, "(F)in"))) return;
  check(await page.evaluate(() => coinboardBuild === "plain"), "coinboard: ?build=plain loads the plain build");
  await page.evaluate(() => terminal.focus());
  await typeKeys(page, ["ArrowUp", "Enter"]);
  await waitFor(page, () => /^ORDI prend [A-I][1-9] : /.test(terminal.buffer.active.getLine(21).translateToString(true).trim()),
    "coinboard: the plain build's computer answers the move", 60000);
  await page.close();
}

// Expert plays on either build (the SIMD build once called its empty
// procedures: "null function").
async function coinboardExpert() {
  for (const query of ["", "&build=plain"]) {
    const page = await open("coinboard.html?seed=4" + query);
    if (!(await waitFor(page, screenHas("(F)in"), `coinboard${query} starts for Expert`, 20000, "(F)in"))) continue;
    await page.evaluate(() => terminal.focus());
    await typeKeys(page, ["o", "h", "o", "x"]);
    if (!(await waitFor(page, screenHas("Profondeur:"), "coinboard asks Expert's depth", 5000, "Profondeur:"))) continue;
    await page.keyboard.type("6", { delay: 30 });
    await typeKeys(page, ["Enter"]);
    if (!(await waitFor(page, screenHas("Temps (s):"), "coinboard asks Expert's time", 5000, "Temps (s):"))) continue;
    await typeKeys(page, ["Enter"]);
    if (!(await waitFor(page, screenHas("Conseil par"), "coinboard asks who gives the hint", 5000, "Conseil par"))) continue;
    await typeKeys(page, ["x", "ArrowUp", "Enter"]);
    if (await waitFor(page, () => /^ORDI prend [A-I][1-9] : /.test(terminal.buffer.active.getLine(21).translateToString(true).trim()),
      `coinboard${query}: Expert answers the move`, 20000)) pass(`coinboard${query}: Expert answers the move`);
    await typeKeys(page, ["?"]);
    if (await waitFor(page, screenHas("Conseil : "), `coinboard${query}: Expert gives the hint`, 20000, "Conseil : "))
      pass(`coinboard${query}: Expert gives the hint`);
    await page.close();
  }
}

// coinboard's colours: every pair in which a screen of the game shows
// letters or digits reaches 4.5:1 (the cursor's blocks are no letters), on
// the board, with the cursor on a coin, on the help page and at a prompt;
// the focus ring of the terminal reaches 3:1 against the page.
async function coinboardContrast() {
  const page = await open("coinboard.html?seed=42");
  if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts for its colours", 20000, "(F)in"))) return;
  await page.evaluate(() => terminal.focus());
  const pairs = {};
  const collect = async () => { for (const [k, n] of Object.entries(await drawnPairs(page))) pairs[k] = (pairs[k] || 0) + n; };
  await collect();
  await typeKeys(page, ["ArrowUp"]);
  await collect();
  await typeKeys(page, ["F1"]);
  await sleep(300);
  await collect();
  await typeKeys(page, ["Escape"]);
  await sleep(300);
  await typeKeys(page, ["s"]);
  await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a name, for its colours", 5000, "Nom du fichier");
  await collect();
  const low = Object.entries(pairs).map(([k]) => [k, contrast(...k.split(" on "))]).filter(([, c]) => c < 4.5);
  check(Object.keys(pairs).length >= 6 && low.length === 0, `coinboard: ${Object.keys(pairs).length} pairs of colours with letters, ` +
    (low.length ? "below 4.5:1: " + low.map(([k, c]) => `${k} ${c.toFixed(2)}`).join(", ") : "all at 4.5:1 or more"));
  const ring = await page.evaluate(() => [getComputedStyle(document.getElementById("terminal")).boxShadow,
    getComputedStyle(document.body).backgroundColor]);
  check(contrast(ring[0].match(/rgb[^)]*\)/)[0], ring[1]) >= 3, "coinboard: the terminal's focus ring reaches 3:1 (" + ring[0] + ")");
  await page.close();
}

// The keyboard: F6 takes the focus out of coinboard's terminal (Tab stays
// the program's); on the cube pages Tab and Shift+Tab move the focus and
// end nothing.
async function keyboardFocus() {
  let page = await open("coinboard.html?seed=42");
  if (await waitFor(page, screenHas("(F)in"), "coinboard starts for the keyboard", 20000, "(F)in")) {
    await page.evaluate(() => terminal.focus());
    const inTerminal = () => page.evaluate(() => document.getElementById("terminal").contains(document.activeElement));
    await page.keyboard.press("Tab");
    check(await inTerminal(), "coinboard: Tab stays in the terminal");
    await page.keyboard.press("F6");
    check(!(await inTerminal()) && (await page.evaluate(() => !coinboardRun.ended)), "coinboard: F6 takes the focus out of the terminal");
    check(await page.evaluate(() => document.body.textContent.includes("F6")), "coinboard: the page tells of F6");
  }
  await page.close();
  for (const name of ["cube13h", "cubex"]) {
    page = await open(name + ".html");
    if (!(await waitFor(page, () => window.cubeRun && cubeRun.retraces > 5, name + " starts for the keyboard"))) continue;
    await page.keyboard.press("Tab");
    const away = await page.evaluate(() => document.activeElement.id !== "screen");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    const back = await page.evaluate(() => document.activeElement.id === "screen");
    await sleep(200);
    check(away && back && (await page.evaluate(() => !cubeRun.ended)), name + ": Tab and Shift+Tab move the focus and end nothing");
    await page.close();
  }
}

// The cube pages at 1280x800: nothing scrolls by itself, the status line
// shows, and the canvas's focus ring reaches 3:1 against the page.
async function cubesOnLoad() {
  for (const name of ["cube13h", "cubex"]) {
    const page = await open(name + ".html", desktop);
    if (!(await waitFor(page, () => window.cubeRun && cubeRun.retraces > 5, name + " starts at 1280x800"))) continue;
    await sleep(300);
    const view = await page.evaluate(() => ({ y: scrollY, bottom: document.getElementById("status").getBoundingClientRect().bottom,
      ring: getComputedStyle(document.getElementById("screen")).boxShadow, page: getComputedStyle(document.body).backgroundColor }));
    check(view.y === 0 && view.bottom <= 800, `${name}: at 1280x800 the page stays put (${view.y}) and the status shows (${view.bottom.toFixed(0)})`);
    check(contrast(view.ring.match(/rgb[^)]*\)/)[0], view.page) >= 3, name + ": the picture's focus ring reaches 3:1");
    await page.close();
  }
}

// A phone, 390 px wide: no page scrolls sideways; a tap on a square of
// coinboard brings the cursor there; a tap on a cube ends it.
async function phoneWidths() {
  for (const name of ["index.html", "coinboard.html?seed=42", "cube13h.html", "cubex.html", "vesko.html"]) {
    const page = await open(name, phone);
    await sleep(1500);
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    check(widths[0] <= widths[1], `${name} at 390 px: the page does not scroll sideways (${widths[0]} of ${widths[1]})`);
    if (name.startsWith("coinboard") && (await waitFor(page, screenHas("(F)in"), "coinboard starts on a phone", 20000, "(F)in"))) {
      const box = await (await page.$(".xterm-screen")).boundingBox();
      await page.touchscreen.tap(box.x + 29.5 * box.width / 80, box.y + 8.5 * box.height / 25);
      await sleep(400);
      check(!(await screenText(page))[11].includes("███"), "coinboard: a tap on a square brings the cursor there");
      await screenshot(page, "coinboard-phone");
    }
    if (name.startsWith("cube") && (await waitFor(page, () => window.cubeRun && cubeRun.retraces > 5, name + " starts on a phone"))) {
      const box = await (await page.$("#screen")).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      if (await waitFor(page, () => cubeRun.ended, name + ": a tap on the picture ends it", 5000)) pass(name + ": a tap on the picture ends it");
    }
    await page.close();
  }
}

// Offline: after one visit (to the index), with the network off through the
// DevTools protocol for the pages and the service worker alike, every page
// opens, its program starts, and it reloads. The icon and the manifest are
// served.
async function offline() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on("pageerror", (e) => fail("offline: page error: " + e.message));
  await page.goto(site + "/index.html");
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch("site.webmanifest")).json();
    const icons = [...manifest.icons, ...manifest.shortcuts.flatMap((s) => s.icons || [])].map((i) => i.src);
    const statuses = await Promise.all(["coinboard.svg", "cube13h-48.png", "cubex-48.png", ...icons].map(async (f) => (await fetch(f)).status));
    return statuses.every((s) => s === 200);
  });
  check(icons, "offline: the favicons and the manifest's icons are served");
  if (!(await waitFor(page, () => navigator.serviceWorker && navigator.serviceWorker.controller, "offline: the service worker takes the page", 20000))) {
    await context.close();
    return;
  }
  const worker = await browser.waitForTarget((t) => t.type() === "service_worker" && t.browserContext() === context, { timeout: 5000 });
  const sessions = [await worker.createCDPSession()];
  const network = async (off) => {
    for (const cdp of sessions) {
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", { offline: off, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    }
  };
  const starts = {
    "index.html": () => document.querySelectorAll("ul.programs a").length === 4,
    "coinboard.html?seed=5": () => window.terminal && (() => { for (let y = 0; y < 25; y++) if (terminal.buffer.active.getLine(y).translateToString(true).includes("(F)in")) return true; return false; })(),
    "cube13h.html": () => window.cubeRun && cubeRun.retraces > 5,
    "cubex.html": () => window.cubeRun && cubeRun.retraces > 5,
    // vesko runs in the page's worker: one run shows that the worker, the
    // program and the diff package came from the cache.
    "vesko.html": () => {
      if (!window.veskoTried) {
        window.veskoTried = true;
        document.getElementById("run").click();
      }
      return window.veskoLast && veskoLast.code === 0;
    },
  };
  const offlinePage = await context.newPage();
  offlinePage.on("pageerror", (e) => fail("offline: page error: " + e.message));
  sessions.push(await offlinePage.createCDPSession());
  await network(true);
  check(await offlinePage.evaluate(() => fetch("not-on-the-site.txt").then(() => false, () => true)).catch(() => true),
    "offline: the network is off");
  for (const [name, started] of Object.entries(starts)) {
    for (const how of ["opens", "reloads"]) {
      try {
        if (how === "opens") await offlinePage.goto(site + "/" + name);
        else await offlinePage.reload();
      } catch (e) {
        fail(`offline: ${name} ${how}: ${e.message}`);
        continue;
      }
      if (await waitFor(offlinePage, started, `offline: ${name} ${how} and starts`, 20000)) pass(`offline: ${name} ${how} and starts`);
    }
  }
  await network(false);
  await context.close();
}

// --measure: coinboard's sequential search on the page against the desktop
// program's, AlphaBeta to depth 20 from two saved positions (the deals of
// two seeds, saved by the page), with the SIMD build that the page chooses
// and with the plain build that ?build=plain forces. The figures (value,
// best square, counts) must be the desktop's; the speed is their ratio.
async function searchSpeed() {
  const desktopCoinboard = path.join(path.dirname(vesko), "..", "coinboard", "coinboard");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "coinboard-page-"));
  const positions = [];
  for (const seed of [42, 7]) {
    const page = await open(`coinboard.html?seed=${seed}`);
    if (!(await waitFor(page, screenHas("(F)in"), "coinboard starts to save a position", 20000, "(F)in"))) return;
    await page.evaluate(() => terminal.focus());
    await page.keyboard.press("s");
    if (!(await waitFor(page, screenHas("Nom du fichier"), "coinboard asks for a name to save a position", 5000, "Nom du fichier"))) return;
    await page.keyboard.type("speed" + seed, { delay: 30 });
    await page.keyboard.press("Enter");
    await sleep(800);
    const bytes = await page.evaluate((name) => Array.from(coinboardRun.FS.readFile("/saves/" + name)), `speed${seed}.PRT`);
    await page.close();
    const file = path.join(dir, `speed${seed}.PRT`);
    fs.writeFileSync(file, Buffer.from(bytes));
    const out = execFileSync(desktopCoinboard, ["--analyse", file, "--algorithm", "A", "--depth", "20", "--threads", "1"]);
    positions.push({ seed, bytes, desktop: JSON.parse(out.toString()) });
  }
  fs.rmSync(dir, { recursive: true });
  for (const build of ["simd", "plain"]) {
    const page = await open("coinboard.html?seed=1&build=" + build);
    if (!(await waitFor(page, () => window.coinboardBuild && window.createCoinboard, "coinboard's " + build + " build loads"))) continue;
    let ratio = 0;
    for (const p of positions) {
      const got = await page.evaluate((bytes) => new Promise((resolve) => {
        const out = [];
        createCoinboard({
          arguments: ["--analyse", "/position.PRT", "--algorithm", "A", "--depth", "20", "--threads", "1"],
          preRun: [(m) => m.FS.writeFile("/position.PRT", new Uint8Array(bytes))],
          print: (t) => out.push(t), printErr: (t) => out.push(t),
          onExit: () => resolve(out.join("\n")),
        });
      }), p.bytes);
      let onPage = null;
      try { onPage = JSON.parse(got); } catch (e) { fail(`coinboard ${build}: --analyse on the page printed ${got}`); continue; }
      const same = ["value", "best", "nodes", "branches", "leaves"].every((k) => onPage[k] === p.desktop[k]);
      check(same, `coinboard ${build}: AlphaBeta 20 from seed ${p.seed}'s deal gives the desktop's figures (${onPage.nodes} nodes)`);
      const speed = (onPage.nodes / onPage.seconds) / (p.desktop.nodes / p.desktop.seconds);
      ratio += speed / positions.length;
      console.log(`measure: coinboard ${build}: seed ${p.seed}: page ${onPage.seconds.toFixed(2)} s, desktop ${p.desktop.seconds.toFixed(2)} s ` +
        `for ${onPage.nodes} nodes: ${speed.toFixed(2)} of the desktop's speed`);
    }
    console.log(`measure: coinboard: the page's sequential search (${build} build, ` +
      `${await page.evaluate(() => coinboardBuild)}) runs at ${ratio.toFixed(2)} of the desktop program's speed`);
    await page.close();
  }
}

// axe-core on every page, at a desktop's and a phone's size, with each
// program running: no finding of serious or critical impact.
async function accessibility() {
  for (const viewport of [desktop, phone]) {
    for (const name of ["index.html", "coinboard.html?seed=42", "cube13h.html", "cubex.html", "vesko.html"]) {
      const page = await open(name, viewport);
      await sleep(1500);
      await page.addScriptTag({ content: axeSource });
      const found = await page.evaluate(async () => (await axe.run(document, { resultTypes: ["violations"] })).violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join(", ")}`));
      check(found.length === 0, `axe: ${name} at ${viewport.width} px: no serious or critical finding` +
        (found.length ? ": " + found.join("; ") : ""));
      await page.close();
    }
  }
}

// What the desktop vesko writes for `bytes` as file `name`, beside the files
// `others` ([name, text] pairs), run as the page runs it
// (`vesko [--pov37] -- NAME`): the status, the file and standard output.
function desktopVesko(bytes, pov37, name = "scene.inc", others = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vesko-page-"));
  for (const [other, text] of others) fs.writeFileSync(path.join(dir, other), text);
  fs.writeFileSync(path.join(dir, name), bytes);
  let out, code = 0;
  try {
    out = execFileSync(vesko, [...(pov37 ? ["--pov37"] : []), "--", name], { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    out = e.stdout;
    code = e.status;
  }
  const file = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, { recursive: true });
  return { code, out, file };
}

// Code page 437 bytes of a text in its lower half and the few letters used here.
const cp437 = (text) => Buffer.from(Array.from(text, (c) => ({ "é": 0x82, "è": 0x8a, "°": 0xf8, "½": 0xab }[c] ?? c.charCodeAt(0))));

async function veskoRun(page, what, timeout = 10000) {
  await page.evaluate(() => { window.veskoLast = null; });
  await page.click("#run");
  if (!(await waitFor(page, () => window.veskoLast, "vesko runs on " + what, timeout))) return null;
  return page.evaluate(() => ({
    refused: !!veskoLast.refused, code: veskoLast.code, file: veskoLast.file && Array.from(veskoLast.file),
    out: veskoLast.out && Array.from(veskoLast.out), download: !document.getElementById("download").disabled,
    diff: document.getElementById("diff").textContent, note: document.getElementById("run-note").textContent }));
}

const setMode = (page, pov37) => page.evaluate((p) => {
  document.querySelector(`input[name=mode][value=${p ? "pov37" : "plain"}]`).checked = true;
}, pov37);
const setName = (page, name) => page.evaluate((n) => { document.getElementById("name").value = n; }, name);
// Replaces the text box's text as a paste does: the paste event carries the
// text as it was copied; the text box then takes it (and turns CRs into LF).
const paste = (page, text) => page.evaluate((t) => {
  const box = document.getElementById("source");
  box.focus();
  box.select();
  const data = new DataTransfer();
  data.setData("text/plain", t);
  if (box.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }))) {
    document.execCommand("insertText", false, t);
  }
}, text);
const pick = async (page, files) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vesko-pick-"));
  const paths = files.map(([name, bytes]) => { fs.writeFileSync(path.join(dir, name), bytes); return path.join(dir, name); });
  await page.evaluate(() => { document.getElementById("file-note").textContent = ""; });
  await (await page.$("#file")).uploadFile(...paths);
  await waitFor(page, () => document.getElementById("file-note").textContent !== "", "vesko: the page takes the picked file");
  fs.rmSync(dir, { recursive: true });
};

// Drops the files ([name, text] pairs) on the page's drop zone.
async function dropFiles(page, files) {
  await page.evaluate((files) => {
    const data = new DataTransfer();
    for (const [name, text] of files) data.items.add(new File([text], name));
    document.getElementById("file-note").textContent = "";
    document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, files);
  await waitFor(page, () => document.getElementById("file-note").textContent !== "", "vesko: the page takes the dropped files");
}

// The download as the browser saves it.
async function downloaded(page, dir, name) {
  fs.rmSync(path.join(dir, name), { force: true });
  await page.click("#download");
  for (let i = 0; i < 100 && !fs.existsSync(path.join(dir, name)); i++) await sleep(50);
  await sleep(100);
  return fs.existsSync(path.join(dir, name)) ? fs.readFileSync(path.join(dir, name)) : Buffer.alloc(0);
}

async function veskoPage() {
  const page = await open("vesko.html");
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "vesko-downloads-"));
  await (await page.createCDPSession()).send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  check(await page.evaluate(() => document.querySelector("input[name=mode]:checked").value === "pov37" &&
    document.querySelector("input[name=mode]:checked").parentElement.textContent.includes("3.5 to 3.7")),
    "vesko: the page starts in --pov37, labelled for POV-Ray 3.5 to 3.7");
  await screenshot(page, "vesko-start");

  // Typed text, and names that look like options: the name follows "--".
  const examples = [
    { what: "the README's example", pov37: false, text: "#declare R=2\n#declare D=0 //[2*r + PI]\n" },
    { what: "a --pov37 example", pov37: true,
      text: "#declare R=2\n#declare TOP_T = 0.2;\ndeclare Leg_H=0 //[1.5 - TOP_T]\n#declare D=0 //[2*r + PI]\n" +
            "  #declare Ball_R = 0; //[D / 5] ball\n\t#local  Half=0.5   // half [m]\n#declare Q = 0;//[Half*2]  note\n" +
            "#declare N = -3; //[N*2]\n#declare Big = 0; //[10.0^23 + 1/3]\nsphere { <0, 1, 0>, R }\n" },
    { what: "a file named --x.inc", pov37: true, name: "--x.inc", text: "#declare R=2\n" },
    { what: "a file named --help", pov37: true, name: "--help", text: "#declare R=2\n", fails: true },
  ];
  for (const ex of examples) {
    const name = ex.name ?? "scene.inc";
    const want = desktopVesko(ex.text, ex.pov37, name);
    await page.evaluate((text) => {
      const box = document.getElementById("source");
      box.value = text;
      box.dispatchEvent(new Event("input"));
    }, ex.text);
    await setMode(page, ex.pov37);
    await setName(page, name);
    const got = await veskoRun(page, ex.what);
    if (!got) continue;
    check(got.code === want.code && (want.code !== 0) === !!ex.fails, `vesko: ${ex.what}: the run ends with the desktop program's status ${want.code}`);
    check(Buffer.from(got.out).equals(want.out), `vesko: ${ex.what}: the screen lines are the desktop program's`);
    if (ex.fails) {
      check(!got.download && !Buffer.from(got.out).toString().includes("Usage"), `vesko: ${ex.what}: no help, no download`);
      continue;
    }
    check(Buffer.from(got.file).equals(want.file), `vesko: ${ex.what}: the file is the desktop program's, byte for byte`);
    check(got.download && got.diff.includes("@@"), `vesko: ${ex.what}: a diff and a download are offered`);
  }
  await setName(page, "scene.inc");

  // The bytes of the download: a pasted CR LF file, and a code page 437 file
  // (CR LF, one line with LF) edited in the text box, whose unedited lines
  // keep their ends and whose new line gets the first line's.
  const crlf = "#declare R = 2;\r\n#declare D = 0; //[2*R + pi]\r\n// fin\r\n";
  await paste(page, crlf);
  await setMode(page, true);
  let got = await veskoRun(page, "a pasted CR LF file");
  let want = desktopVesko(Buffer.from(crlf), true);
  if (got) {
    check((await downloaded(page, downloads, "scene.inc")).equals(want.file) && want.file.includes("\r\n"),
      `vesko: the download of a pasted CR LF file is the desktop program's (${want.file.length} bytes)`);
  }
  const original = "// Température en °C\r\n#declare T=20 //[T]\r\n#declare H=0 //[T/2]\n// ½ fin\r\n";
  await pick(page, [["cp437.inc", cp437(original)]]);
  await page.focus("#source");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type("#declare P=0 //[T+1] é\n");
  const edited = original + "#declare P=0 //[T+1] é\r\n";
  await setMode(page, false);
  got = await veskoRun(page, "an edited code page 437 file");
  want = desktopVesko(cp437(edited), false, "cp437.inc");
  if (got) {
    check(got.code === 0 && (await downloaded(page, downloads, "cp437.inc")).equals(want.file),
      `vesko: the download of an edited code page 437 file is the desktop program's (${want.file.length} bytes)`);
  }
  await page.keyboard.type("// 20 €\n");
  got = await veskoRun(page, "a code page 437 file given a euro sign");
  check(got && got.refused && !got.download && got.note.includes("€") && got.note.includes("code page 437"),
    "vesko: a character that code page 437 lacks is refused with a message");

  // A dropped UTF-8 file with mixed line ends, with the file it includes:
  // a line broken in two and a line removed; the lines left keep their ends
  // and the new one gets the first line's.
  const mixed = '#include "sizes.inc"\r\n#declare A = 1;\r\n#declare B = 2;\n#declare C = 0; //[B+1]\r\n';
  const sizes = ["sizes.inc", "#declare Size = 1.5;\n"];
  await dropFiles(page, [["mixed.inc", mixed], sizes]);
  await page.focus("#source");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  await typeKeys(page, ["ArrowDown", "ArrowDown", "End", "ArrowLeft"]);
  await page.keyboard.press("Enter");
  await typeKeys(page, ["ArrowUp", "Home", "ArrowUp"]);
  await page.keyboard.down("Shift");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  await page.keyboard.press("Backspace");
  const broken = '#include "sizes.inc"\r\n#declare B = 2\r\n;\n#declare C = 0; //[B+1]\r\n';
  await setMode(page, true);
  got = await veskoRun(page, "a dropped file with mixed line ends, edited");
  want = desktopVesko(broken, true, "mixed.inc", [sizes]);
  if (got) {
    check(got.code === want.code && (await downloaded(page, downloads, "mixed.inc")).equals(want.file),
      "vesko: a dropped file, edited: its lines keep their own ends, the new one gets the first line's");
    check(got.note.includes("includes sizes.inc, all given here"), "vesko: the page says that the included file was given");
  }
  // A name of the included file in an expression: the page's run, beside the
  // files it was given, ends as the desktop program's beside the same files.
  const uses = '#include "sizes.inc"\n#declare W = 0; //[Size*2]\n';
  await dropFiles(page, [["uses.inc", uses], sizes]);
  got = await veskoRun(page, "a file using a name of the file it includes");
  want = desktopVesko(uses, true, "uses.inc", [sizes]);
  check(got && got.code === want.code && Buffer.from(got.out).equals(want.out) && (want.code !== 0 || Buffer.from(got.file).equals(want.file)),
    `vesko: a file using a name of its included file, given to the page, runs as on the desktop beside it (status ${want.code})`);

  // The plain mode stops on today's syntax; the page offers --pov37.
  await page.evaluate(() => {
    const box = document.getElementById("source");
    box.value = '#include "colors.inc"\n#declare A = <1, 2, 3>;\n#declare R = 2;\n#declare D = 0; //[R*2]\n';
    box.dispatchEvent(new Event("input"));
  });
  await setMode(page, false);
  got = await veskoRun(page, "a vector in the plain mode");
  const offered = got && got.code !== 0 && (await page.evaluate(() => !document.getElementById("switch-note").hidden));
  check(offered, "vesko: the plain mode stops on a vector, and the page offers to switch to --pov37");
  await screenshot(page, "vesko-switch");
  await page.evaluate(() => { window.veskoLast = null; });
  if (offered) await page.click("#switch");
  if (offered && (await waitFor(page, () => window.veskoLast, "vesko runs after the switch"))) {
    check(await page.evaluate(() => veskoLast.code === 0 && document.querySelector("input[name=mode]:checked").value === "pov37" &&
      document.getElementById("run-note").textContent.includes("not given here: colors.inc")),
      "vesko: the switch runs --pov37, and the page says that colors.inc was not given");
  }

  // 20,000 changed declarations, picked: too large for the text box; the run
  // and the diff leave the page's thread free, and the diff gives way to a count.
  let big = "#declare N0 = 1;\n";
  for (let i = 1; i < 20000; i++) big += `#declare N${i} = 0; //[N${i - 1}+1]\n`;
  // The observer of long tasks, shown first that it sees one of 300 ms.
  const probe = await page.evaluate(() => new Promise((resolve) => {
    window.longTasks = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) longTasks.push(e.duration); }).observe({ type: "longtask" });
    setTimeout(() => { const t = performance.now(); while (performance.now() - t < 300); }, 0);
    setTimeout(() => { resolve(Math.max(0, ...longTasks)); longTasks = []; }, 600);
  }));
  check(probe >= 300, `vesko: the page's long tasks are observed (a task of ${probe.toFixed(0)} ms seen)`);
  await pick(page, [["big.inc", big]]);
  check(await page.evaluate(() => document.getElementById("source").value === "" && /KB/.test(document.getElementById("file-note").textContent)),
    "vesko: a 20,000-line file is not put into the text box; its size is shown");
  await setMode(page, true);
  const started = Date.now();
  got = await veskoRun(page, "20,000 changed declarations", 120000);
  const seconds = (Date.now() - started) / 1000;
  const longest = await page.evaluate(() => Math.max(0, ...longTasks));
  check(longest <= 250, `vesko: 20,000 changed declarations: no task longer than 250 ms (longest ${longest.toFixed(0)} ms, run ${seconds.toFixed(1)} s)`);
  want = desktopVesko(big, true, "big.inc");
  if (got) {
    check(/Too many changes to show in time[^]*\n19,999 lines [^]*\n20,001 lines /.test(got.diff) && got.download &&
      Buffer.from(got.file).equals(want.file), "vesko: past the diff's bound the page counts the changed lines and offers the download");
  }
  await screenshot(page, "vesko");
  // Stop ends a run that goes on; the next run works.
  await page.evaluate(() => { window.veskoLast = null; });
  await page.click("#run");
  await page.click("#stop");
  check(await page.evaluate(() => veskoLast && veskoLast.stopped && !document.getElementById("run").disabled &&
    document.getElementById("stop").hidden), "vesko: Stop ends a run and offers Run again");
  got = await veskoRun(page, "the big file after a stop", 120000);
  check(got && got.code === 0 && got.download, "vesko: the run after a stop succeeds");
  await page.close();
  fs.rmSync(downloads, { recursive: true });
}

if (measure) {
  for (const name of ["cube13h", "cubex", "coinboard", "vesko"]) {
    let bytes = 0;
    const files = name === "coinboard" ? ["coinboard.js", "coinboard.wasm", "coinboard-page.js", "xterm.js"]
      : name === "vesko" ? ["vesko.js", "vesko.wasm", "vesko-page.js", "vesko-worker.js", "diff.js"] : [name + ".js", name + ".wasm", "cube.js"];
    for (const f of files) bytes += zlib.gzipSync(await (await fetch(site + "/" + f)).arrayBuffer().then(Buffer.from), { level: 9 }).length;
    console.log(`measure: ${name}: ${(bytes / 1024).toFixed(1)} KB after gzip (${files.join(", ")})`);
  }
}

await cubePage("cube13h", 70);
await cubePage("cubex", 60);
await coinboardPage();
await coinboardTwoPages();
await coinboardEnds();
await coinboardPlainBuild();
await coinboardExpert();
await coinboardContrast();
await keyboardFocus();
await cubesOnLoad();
await phoneWidths();
await accessibility();
await offline();
if (measure) await searchSpeed();
await veskoPage();

await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(failures === 0 ? "browser test: all passed" : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
