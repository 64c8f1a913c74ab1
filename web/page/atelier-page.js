// The page around the game: the emscripten module's settings, the loading line, and
// window.atelier, through which tests and scripts read the game's state and find where to tap.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // Installable on a phone: the page's files are kept for the next opening.
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline copy: " + e.message));
  }

  // A new pixel ratio with the same CSS size (a window moved to another screen, some zooms) sends
  // no resize of its own, and at a resize SDL sizes the canvas for the ratio again.
  (function followPixelRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener("change", () => {
      window.dispatchEvent(new Event("resize"));
      followPixelRatio();
    }, { once: true });
  })();

  let ready = false;
  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => { status.textContent = text; status.hidden = !text; },
    onRuntimeInitialized: () => { ready = true; },
    locateFile: (path) => path,
  };
  window.addEventListener("error", (e) => { status.hidden = false; status.textContent = "The game stopped: " + e.message; });

  const call = (name, types, args) => JSON.parse(Module.ccall(name, "string", types, args));
  window.atelier = {
    // True once the game runs (its state can be read).
    get ready() { return ready; },
    // The state a dump prints: scene, board, energy, wardrobe, outfit, preferences.
    state: () => call("atelier_state", [], []),
    // Where a board cell or the object at a '/' scene path is, in CSS pixels of the page; null
    // when there is none (or it is hidden).
    cellPoint: (x, y) => toPage(call("atelier_cell_point", ["number", "number"], [x, y])),
    objectPoint: (path) => toPage(call("atelier_object_point", ["string"], [path])),
    // The text the object at a path shows; null when none shows.
    text: (path) => call("atelier_object_text", ["string"], [path]),
    // What the frame loop did since the page opened: refreshes, frames, shown (frames that drew),
    // sleeps (waits with no refresh callbacks), wokenByInput (sleeps input cut short), and
    // sleepLeft (seconds until the sleep under way ends by itself, 0 when awake).
    loop: () => call("atelier_frame_loop", [], []),
    // Finished writes of the save folder to IndexedDB.
    get saves() { return Module.atelierSaves || 0; },
  };
  function toPage(point) {
    if (!point) return null;
    const box = canvas.getBoundingClientRect();
    return { x: box.left + point[0] * box.width / canvas.width, y: box.top + point[1] * box.height / canvas.height };
  }
})();
