// The vesko page's worker: builds the input's bytes, runs the program and
// makes the diff off the page's thread, so that a large file never blocks
// the page. One message a run:
//   { text, raw, ends, cp437, bytes, name, shownName, others, pov37, tryPov37 }
// where `bytes` (when the text is as it came) is run as it is, `raw` (a
// paste too large to show) as its UTF-8; otherwise the text's lines are
// joined with `ends` (one a line break of the text) and encoded as UTF-8 or
// code page 437. The answer:
//   { refused } or { code, out, err, file, input, includes, diff, pov37Accepts }
"use strict";
importScripts("diff.js", "vesko.js");

// Code page 437's upper half, as the page shows it.
const kCp437High =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const kCp437Byte = new Map(Array.from(kCp437High, (c, i) => [c, 128 + i]));

// The diff stops after this long; past it the page shows a count instead.
const kDiffTimeoutMs = 2000;
// Diff lines sent to the page at most; the rest is counted.
const kDiffLinesShown = 5000;

function isUtf8(bytes) {
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}

function textOf(bytes) {
  if (isUtf8(bytes)) return new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
  let text = "";
  for (const b of bytes) text += b < 128 ? String.fromCharCode(b) : kCp437High[b - 128];
  return text;
}

// The text's lines joined with their own line ends.
function joined(text, ends) {
  const lines = text.split("\n");
  let out = "";
  for (let i = 0; i < lines.length; i++) out += lines[i] + (i < lines.length - 1 ? ends[i] ?? ends[0] ?? "\n" : "");
  return out;
}

// Code page 437 bytes of `text`, or the first character that has no place
// there, with its line.
function cp437Of(text) {
  const bytes = new Uint8Array(text.length);
  let line = 1;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 10) line++;
    if (c < 128) {
      bytes[i] = c;
      continue;
    }
    const b = kCp437Byte.get(text[i]);
    if (b === undefined) {
      const cp = text.codePointAt(i);
      return { refused: { char: String.fromCodePoint(cp), code: cp, line } };
    }
    bytes[i] = b;
  }
  return { bytes };
}

// Runs the program on the files as `vesko [--pov37] -- NAME` in a folder of
// its own; resolves to its status, its screen and the file afterwards.
function runVesko(files, name, pov37) {
  return new Promise((resolve) => {
    const out = [], err = [];
    const module = {
      arguments: pov37 ? ["--pov37", "--", name] : ["--", name],
      preRun: [() => {
        const fs = module.FS;
        fs.init(null, (c) => { if (c !== null) out.push(c); }, (c) => { if (c !== null) err.push(c); });
        fs.mkdir("/work");
        fs.chdir("/work");
        for (const f of files) fs.writeFile(f.name, f.bytes);
      }],
      print() {},
      printErr() {},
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

// Lines of `a` that `b` lacks and lines of `b` that `a` lacks, each line
// counted as often as it stands: what changed, without the order.
function changedLines(a, b) {
  const count = new Map();
  for (const l of a) count.set(l, (count.get(l) || 0) + 1);
  let added = 0;
  for (const l of b) {
    const n = count.get(l) || 0;
    if (n > 0) count.set(l, n - 1);
    else added++;
  }
  let removed = 0;
  for (const n of count.values()) removed += n;
  return { removed, added };
}

// The unified diff of the two texts (3 lines of context) as lines, or, when
// it takes longer than the bound, the counts of changed lines.
function diffOf(name, before, after) {
  const started = Date.now();
  const patch = Diff.structuredPatch(name, name, before, after, "", "", { context: 3, timeout: kDiffTimeoutMs });
  const ms = Date.now() - started;
  if (patch === undefined) {
    const split = (t) => t.split(/\r?\n/);
    return { tooLong: true, ms, ...changedLines(split(before), split(after)) };
  }
  const lines = [];
  let total = 0;
  for (const hunk of patch.hunks) {
    total += 1 + hunk.lines.length;
    if (lines.length >= kDiffLinesShown) continue;
    lines.push(`@@ -${hunk.oldStart},${hunk.oldLines} +${hunk.newStart},${hunk.newLines} @@`);
    for (const l of hunk.lines) if (lines.length < kDiffLinesShown) lines.push(l);
  }
  if (lines.length > 0) lines.unshift("--- " + name, "+++ " + name);
  return { ms, lines, more: Math.max(0, total - (lines.length - 2)) };
}

self.onmessage = async (e) => {
  const job = e.data;
  let input = job.bytes;
  if (!input && typeof job.raw === "string") {
    input = new TextEncoder().encode(job.raw);
  } else if (!input) {
    const text = joined(job.text, job.ends);
    if (job.cp437) {
      const encoded = cp437Of(text);
      if (encoded.refused) {
        self.postMessage({ id: job.id, refused: encoded.refused });
        return;
      }
      input = encoded.bytes;
    } else {
      input = new TextEncoder().encode(text);
    }
  }
  const files = [...job.others.filter((f) => f.name !== job.name), { name: job.name, bytes: input }];
  const ran = await runVesko(files, job.name, job.pov37);
  const text = textOf(input);
  const includes = [...new Set(Array.from(text.matchAll(/^[ \t]*#[ \t]*include[ \t]+"([^"]*)"/gm), (m) => m[1]))];
  const answer = { id: job.id, ...ran, input, includes };
  if (ran.code === 0 && ran.file) {
    answer.diff = diffOf(job.shownName, text, textOf(ran.file));
  } else if (job.tryPov37) {
    answer.pov37Accepts = (await runVesko(files, job.name, true)).code === 0;
  }
  self.postMessage(answer, [answer.out.buffer, answer.err.buffer]);
};
