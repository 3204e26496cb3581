// The page of a cube program: starts it on the canvas with the page's
// arguments, hands it the keys typed on the canvas, and offers to start it
// again once it has ended. A tap on the picture ends it as a key does (a
// phone has no keys to press there); Tab and Shift+Tab move the focus, as on
// any page, and end nothing. The program's own counters stay on the running
// instance (window.cubeRun): the retraces it saw begin (retraces) and the
// clock it paces them by (_display_clock_ms).
"use strict";

const kModifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock", "OS"]);

function startCubePage() {
  const program = document.body.dataset.program;
  const factory = window[document.body.dataset.factory];
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const output = document.getElementById("output");
  const argument = document.getElementById("argument");
  const reverse = document.getElementById("reverse");
  let run = null;

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else canvas.requestFullscreen().catch(() => {});
    canvas.focus({ preventScroll: true });
  }

  // Text the program wrote, without the colour sequences of the text screen.
  function show(text) {
    output.hidden = false;
    output.textContent += text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, "") + "\n";
  }

  function start() {
    // A running program is ended first, as a key would end it.
    if (run && !run.ended) {
      run.keyTyped = true;
      run.restart = true;
      return;
    }
    const args = [];
    const value = argument.value.trim();
    if (value !== "" || (reverse && reverse.checked)) args.push(value === "" ? "50" : value);
    if (reverse && reverse.checked) args.push("B");
    output.textContent = "";
    output.hidden = true;
    status.textContent = "Running: " + [program, ...args].join(" ") + ". A key on the picture, or a tap on it, ends it.";
    run = {
      canvas,
      arguments: args,
      keyTyped: false,
      retraces: 0,
      ended: false,
      print: show,
      printErr: show,
      onExit(code) {
        run.ended = true;
        run.exitCode = code;
        status.textContent = program + " ended (status " + code + "). Press Start again, or Enter on the picture, to run it again.";
        if (run.restart) start();
      },
    };
    window.cubeRun = run;
    factory(run);
    // The picture takes the keys at once; the page stays where it is.
    canvas.focus({ preventScroll: true });
  }

  canvas.addEventListener("keydown", (event) => {
    if (event.key === "Tab") return;
    if (event.key === "Enter" && event.altKey) {
      toggleFullscreen();
    } else if (run && !run.ended) {
      if (!kModifiers.has(event.key)) run.keyTyped = true;
    } else if (event.key === "Enter") {
      start();
    } else {
      return;
    }
    event.preventDefault();
  });
  canvas.addEventListener("click", () => canvas.focus({ preventScroll: true }));
  canvas.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "mouse" || !run || run.ended) return;
    run.keyTyped = true;
  });
  document.getElementById("start").addEventListener("click", start);
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
  start();
}
