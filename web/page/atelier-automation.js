// The automation commands of `atelier --headless --script` run in the page, so the same scripts
// drive the game in a browser and on the desktop:
//   const result = await atelier.run(text, { screenshot: async (file) => ..., print: (line) => ... });
// Commands: tap X Y, drag X1 Y1 X2 Y2, tap-at X Y, drag-at X1 Y1 X2 Y2, press PATH,
// scroll PATH DX DY, wait-frames N, wait-seconds S, wait-scene NAME [S], dump, screenshot FILE,
// expect PATH TEXT, restart. The result is { status, line, restart }: status 0 done, 1 an
// expectation failed, 2 a bad line or a missing object; `restart` is set when the script asked
// for a new game on the same saves at `line` (the caller reloads the page and goes on from the
// next line with { firstLine: line + 1 }).
"use strict";
(function () {
  const kDragSteps = 8;
  const kScrollHold = 0.2;  // seconds the finger rests before it lifts

  class Failure extends Error {
    constructor(status, message) { super(message); this.status = status; }
  }

  const json = (name, types, args) => JSON.parse(Module.ccall(name, "string", types, args));
  const frame = () => window.atelier.state().frame;
  const nextRefresh = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

  async function frames(n) {
    const target = frame() + n;
    while (frame() < target) await nextRefresh();
  }

  function words(line) {
    const out = [];
    for (let i = 0; i < line.length;) {
      while (i < line.length && /\s/.test(line[i])) i++;
      if (i >= line.length) break;
      if (line[i] === '"') {
        const end = line.indexOf('"', i + 1);
        if (end < 0) throw new Failure(2, "a quote is not closed");
        out.push(line.slice(i + 1, end));
        i = end + 1;
      } else {
        let w = "";
        while (i < line.length && !/\s/.test(line[i])) w += line[i++];
        out.push(w);
      }
    }
    return out;
  }

  function number(word) {
    if (!/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(word)) throw new Failure(2, `"${word}" is not a number`);
    return Number(word);
  }

  function whole(word) {
    if (!/^-?\d+$/.test(word)) throw new Failure(2, `"${word}" is not a whole number`);
    return Number(word);
  }

  function cell(x, y) {
    const p = json("atelier_cell_point", ["number", "number"], [whole(x), whole(y)]);
    if (!p) throw new Failure(2, `no board cell (${x}, ${y})`);
    return [p[0], Module.canvas.height - p[1]];  // canvas pixels to screen points (origin lower-left)
  }

  const canvasPoint = (x, y) => json("atelier_canvas_to_screen", ["number", "number"], [number(x), number(y)]);
  const pointer = (phase, p) => Module.ccall("atelier_pointer", null, ["number", "number", "number"], [phase, p[0], p[1]]);

  // Where a player taps the object at `path`; refused as the desktop refuses it.
  function object(path) {
    const answer = json("atelier_press_point", ["string"], [path]);
    if (answer.error) throw new Failure(2, answer.error);
    return answer.point;
  }

  async function tap(p) {
    pointer(0, p);
    await frames(1);
    pointer(2, p);
    await frames(1);
  }

  async function drag(from, to, holdSeconds = 0) {
    pointer(0, from);
    await frames(1);
    for (let i = 1; i <= kDragSteps; i++) {
      pointer(1, [from[0] + ((to[0] - from[0]) * i) / kDragSteps, from[1] + ((to[1] - from[1]) * i) / kDragSteps]);
      await frames(1);
    }
    if (holdSeconds > 0) await seconds(holdSeconds);
    pointer(2, to);
    await frames(1);
  }

  async function seconds(s) {
    const until = performance.now() + s * 1000;
    while (performance.now() < until) await nextRefresh();
  }

  function arity(w, n) {
    if (w.length !== n + 1) throw new Failure(2, `${w[0]} takes ${n} argument${n === 1 ? "" : "s"}`);
  }

  async function execute(w, line, hooks) {
    switch (w[0]) {
      case "tap": arity(w, 2); return tap(cell(w[1], w[2]));
      case "drag": arity(w, 4); return drag(cell(w[1], w[2]), cell(w[3], w[4]));
      case "tap-at": arity(w, 2); return tap(canvasPoint(w[1], w[2]));
      case "drag-at": arity(w, 4); return drag(canvasPoint(w[1], w[2]), canvasPoint(w[3], w[4]));
      case "press": arity(w, 1); return tap(object(w[1]));
      case "scroll": {
        arity(w, 3);
        const from = object(w[1]);
        const zero = canvasPoint("0", "0"), by = canvasPoint(w[2], w[3]);
        return drag(from, [from[0] + by[0] - zero[0], from[1] + by[1] - zero[1]], kScrollHold);
      }
      case "wait-frames": arity(w, 1); return frames(whole(w[1]));
      case "wait-seconds": arity(w, 1); return seconds(number(w[1]));
      case "wait-scene": {
        if (w.length !== 2 && w.length !== 3) throw new Failure(2, "wait-scene takes a scene and an optional time-out");
        const limit = performance.now() + (w.length === 3 ? number(w[2]) : 60) * 1000;
        while (window.atelier.state().scene !== w[1]) {
          if (performance.now() > limit) throw new Failure(1, `${w[1]} did not come`);
          await nextRefresh();
        }
        return frames(1);
      }
      case "dump": arity(w, 0); hooks.print(JSON.stringify({ line, ...window.atelier.state() })); return;
      case "screenshot": arity(w, 1); return hooks.screenshot(w[1]);
      case "expect": {
        if (w.length !== 3) throw new Failure(2, "expect takes a path and a text");
        const shown = window.atelier.text(w[1]);
        if (shown === null) throw new Failure(1, `expected ${w[1]} to show "${w[2]}", but it is hidden`);
        if (shown !== w[2]) throw new Failure(1, `expected ${w[1]} to show "${w[2]}", it shows "${shown}"`);
        return;
      }
      default: throw new Failure(2, `unknown command "${w[0]}"`);
    }
  }

  window.atelier.run = async function (text, options = {}) {
    const hooks = {
      print: options.print || ((s) => console.log(s)),
      screenshot: options.screenshot || (async () => { throw new Failure(2, "no screenshots here"); }),
    };
    const lines = text.split("\n");
    Module.ccall("atelier_keep_running", null, ["number"], [1]);
    try {
      for (let n = Math.max(1, options.firstLine || 1); n <= lines.length; n++) {
        const line = lines[n - 1].trim();
        if (!line || line.startsWith("#")) continue;
        try {
          const w = words(line);
          if (w[0] === "restart") { arity(w, 0); return { status: 0, line: n, restart: true }; }
          await execute(w, n, hooks);
        } catch (e) {
          return { status: e instanceof Failure ? e.status : 2, line: n, error: `${n}: ${e.message}` };
        }
      }
      return { status: 0, line: lines.length };
    } finally {
      Module.ccall("atelier_keep_running", null, ["number"], [0]);
    }
  };
})();
