// The wait for a key of the text console on a web page (console_web.cpp):
// gives the page its turn until the page's terminal has input. The program
// is resumed as the runtime resumes it after its own timers
// (callUserCallback), so that a program whose main returns after this wait
// ends the runtime and the page hears of it (Module.onExit), as after a sleep.
mergeInto(LibraryManager.library, {
  terminal_wait__deps: ["$callUserCallback"],
  terminal_wait: function (timeout_ms) {
    return Asyncify.handleSleep((wakeUp) => {
      const waited = (async () => {
        if (Module.syncSaves) await Module.syncSaves();
        if (Module.input.length > 0) return;
        await new Promise((resolve) => {
          let timer = 0;
          const done = () => { clearTimeout(timer); Module.inputArrived = null; resolve(); };
          if (timeout_ms >= 0) timer = setTimeout(done, timeout_ms);
          Module.inputArrived = done;
        });
      })();
      waited.then(() => callUserCallback(wakeUp));
    });
  },
});
