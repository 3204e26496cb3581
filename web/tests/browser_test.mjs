// The pages in a real browser (headless Chromium driven by puppeteer-core):
// node browser_test.mjs SITE_URL VESKO [--measure]
// VESKO is the desktop build of vesko, whose output the page must match
// byte for byte. With --measure, also prints the speed and size figures.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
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

async function open(name) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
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
    retraces: cubeRun.retraces, clock: cubeRun._display_clock_ms(), pictures: cubeRun.pictures,
    blank: cubeRun.blankPictures || 0, now: performance.now() }));
  const a = await counters();
  await sleep(2000);
  const b = await counters();
  const rate = (b.retraces - a.retraces) / ((b.clock - a.clock) / 1000);
  check(Math.abs(rate - hz) <= 1, `${name}: ${rate.toFixed(2)} retraces per second of its clock (${hz} due)`);
  check(b.blank === a.blank, name + ": no blank picture while it runs");
  if (measure) {
    const cpu0 = browserCpuSeconds();
    const m0 = await counters();
    await sleep(10000);
    const m1 = await counters();
    const cpu1 = browserCpuSeconds();
    const seconds = (m1.now - m0.now) / 1000;
    console.log(`measure: ${name}: ${((m1.pictures - m0.pictures) / seconds).toFixed(1)} pictures and ` +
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
const label = (lines, col, row) => lines[2 * row + 1].slice(6 * col - 1, 6 * col + 2);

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
  await page.keyboard.type("13", { delay: 30 });
  await typeKeys(page, ["Enter"]);
  // No time limit: the depth alone.
  if (!(await waitFor(page, screenHas("Temps (s):"), "coinboard asks for a time limit", 5000, "Temps (s):"))) return;
  await typeKeys(page, ["Enter"]);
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

// What the desktop vesko writes for `text`: the file and standard output.
function desktopVesko(text, pov37) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vesko-page-"));
  fs.writeFileSync(path.join(dir, "scene.inc"), text);
  let out;
  try {
    out = execFileSync(vesko, pov37 ? ["--pov37", "scene.inc"] : ["scene.inc"], { cwd: dir });
  } catch (e) {
    out = e.stdout;
  }
  const file = fs.readFileSync(path.join(dir, "scene.inc"));
  fs.rmSync(dir, { recursive: true });
  return { out, file };
}

async function veskoPage() {
  const page = await open("vesko.html");
  const examples = [
    { what: "the README's example", pov37: false, text: "#declare R=2\n#declare D=0 //[2*r + PI]\n" },
    { what: "a --pov37 example", pov37: true,
      text: "#declare R=2\n#declare TOP_T = 0.2;\ndeclare Leg_H=0 //[1.5 - TOP_T]\n#declare D=0 //[2*r + PI]\n" +
            "  #declare Ball_R = 0; //[D / 5] ball\n\t#local  Half=0.5   // half [m]\n#declare Q = 0;//[Half*2]  note\n" +
            "#declare N = -3; //[N*2]\n#declare Big = 0; //[10.0^23 + 1/3]\nsphere { <0, 1, 0>, R }\n" },
  ];
  for (const ex of examples) {
    const want = desktopVesko(ex.text, ex.pov37);
    await page.evaluate((text, pov37) => {
      document.getElementById("source").value = text;
      document.getElementById("source").dispatchEvent(new Event("input"));
      document.querySelector(`input[name=mode][value=${pov37 ? "pov37" : "plain"}]`).checked = true;
      window.veskoLast = null;
    }, ex.text, ex.pov37);
    await page.click("#run");
    if (!(await waitFor(page, () => window.veskoLast, "vesko runs on " + ex.what, 10000))) continue;
    const got = await page.evaluate(() => ({ file: Array.from(veskoLast.file), out: Array.from(veskoLast.out), code: veskoLast.code }));
    check(got.code === 0, `vesko: ${ex.what}: the run succeeds`);
    check(Buffer.from(got.file).equals(want.file), `vesko: ${ex.what}: the file is the desktop program's, byte for byte`);
    check(Buffer.from(got.out).equals(want.out), `vesko: ${ex.what}: the screen lines are the desktop program's`);
    check(await page.evaluate(() => !document.getElementById("download").disabled && document.getElementById("diff").textContent.includes("@@")),
      `vesko: ${ex.what}: a diff and a download are offered`);
  }
  await screenshot(page, "vesko");
  await page.close();
}

if (measure) {
  for (const name of ["cube13h", "cubex", "coinboard", "vesko"]) {
    let bytes = 0;
    const files = name === "coinboard" ? ["coinboard.js", "coinboard.wasm", "coinboard-page.js", "xterm.js"]
      : name === "vesko" ? ["vesko.js", "vesko.wasm", "vesko-page.js", "diff.js"] : [name + ".js", name + ".wasm", "cube.js"];
    for (const f of files) bytes += zlib.gzipSync(await (await fetch(site + "/" + f)).arrayBuffer().then(Buffer.from), { level: 9 }).length;
    console.log(`measure: ${name}: ${(bytes / 1024).toFixed(1)} KB after gzip (${files.join(", ")})`);
  }
}

await cubePage("cube13h", 70);
await cubePage("cubex", 60);
await coinboardPage();
await veskoPage();

await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(failures === 0 ? "browser test: all passed" : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
