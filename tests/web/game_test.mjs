// The browser build played in Debian's headless Chromium: the page comes from atelier-server
// --web, input is real pointer input on the canvas (touch taps, mouse drags), and what the player
// would see is read from the game's state and from screenshots.
//   node game_test.mjs PAGE_DIR SERVER RESOURCES SHOTS_DIR DESKTOP_GAME
import { spawn, execFileSync } from "node:child_process";
import { readFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:net";
import { join } from "node:path";
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { decodePng, contentOf, differenceOf, regionOf } from "./png.mjs";

const [pageDir, serverBinary, resources, shotsDir, desktopGame] = process.argv.slice(2);
if (!pageDir || !serverBinary || !resources || !shotsDir || !desktopGame) {
  console.error("usage: node game_test.mjs PAGE_DIR SERVER RESOURCES SHOTS_DIR DESKTOP_GAME");
  process.exit(2);
}
mkdirSync(shotsDir, { recursive: true });

const generators = new Set(JSON.parse(readFileSync(join(resources, "Configs/spreader.json"), "utf8")).spreaders.map((s) => s.id));
const kTimeout = 60_000;

let server, url, browser, context, page;

function chromiumPath() {
  if (process.env.ATELIER_CHROMIUM) return process.env.ATELIER_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(serverBinary, ["--web", pageDir, "--resources", resources], { stdio: ["ignore", "pipe", "inherit"] });
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`atelier-server ended with ${code}`)));
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve(line.trim());
    });
  });
}

before(async () => {
  url = await startServer();
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // WebGL through SwiftShader; no calls to the outside world, which this machine refuses.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  // A phone held upright: touch and mouse both reach the game.
  context = await browser.newContext({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true });
  page = await openPage();
});

after(async () => {
  await browser?.close();
  server?.kill();
});

async function openPage(address = url) {
  const p = await context.newPage();
  p.on("pageerror", (e) => console.error("page error:", e.message));
  p.on("console", (m) => { if (m.type() === "error") console.error("page:", m.text()); });
  await p.goto(address);
  await p.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null,
    { timeout: kTimeout, polling: 100 });
  return p;
}

const state = () => page.evaluate(() => window.atelier.state());
const until = (fn, arg) => page.waitForFunction(fn, arg, { timeout: kTimeout, polling: 50 });
const sortedBoard = (s) => s.board.map((e) => `${e.id}@${e.x},${e.y}`).sort().join(" ");

async function shot(name) {
  const png = await page.screenshot({ path: join(shotsDir, `${name}.png`) });
  return decodePng(png);
}

function assertDrawn(image, name) {
  const { colours, covered } = contentOf(image);
  assert.ok(colours > 40 && covered > 0.3, `${name}: the screenshot shows too little (${colours} colours, ${covered.toFixed(2)} covered)`);
}

async function cellPoint(x, y) {
  const p = await page.evaluate(([cx, cy]) => window.atelier.cellPoint(cx, cy), [x, y]);
  assert.ok(p, `no board cell (${x}, ${y}) on screen`);
  return p;
}

async function objectPoint(path) {
  const p = await page.evaluate((q) => window.atelier.objectPoint(q), path);
  assert.ok(p, `${path} is not on screen`);
  return p;
}

// The game has run a frame since `frame` (input wakes it; a still page runs none).
const frameAfter = (frame) => until((f) => window.atelier.state().frame > f, frame);

// A finger-like drag with the mouse: down, a few steps and a short hold, each seen by a frame of
// its own (a browser may deliver quick events between two frames), then up.
async function drag(from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await frameAfter((await state()).frame);
  for (let i = 1; i <= 8; i++) {
    await page.mouse.move(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
    await frameAfter((await state()).frame);
  }
  await page.mouse.move(to.x, to.y);
  await frameAfter((await state()).frame);
  await page.mouse.up();
}

test("the page loads from the server and reaches the main scene", async () => {
  const s = await state();
  assert.equal(s.scene, "MainScene");
  assert.equal(s.energy, 50);
  assert.equal(await page.evaluate(() => window.atelier.text("Canvas/GamePanel/MakeOverButton/Text")), "Makeover");
  assertDrawn(await shot("1-main"), "main scene");
});

test("a generator tapped twice spends one energy and puts an item on the board", async () => {
  const start = await state();
  const generator = start.board.find((e) => generators.has(e.id));
  assert.ok(generator, "no generator on the first board");
  const at = await cellPoint(generator.x, generator.y);
  await page.touchscreen.tap(at.x, at.y);  // selects it
  await until((f) => window.atelier.state().frame > f + 2, start.frame);
  assert.equal((await state()).energy, 50, "the first tap only selects");
  await page.touchscreen.tap(at.x, at.y);
  await until((n) => { const s = window.atelier.state(); return s.energy === 49 && s.board.length === n + 1; }, start.board.length);
  assertDrawn(await shot("2-made"), "after making an item");
});

test("a reload restores the board and the same user", async () => {
  const before = await state();
  assert.ok(before.preferences.userid, "logged in");
  await page.reload();
  await until(() => window.atelier?.ready && window.atelier.state().scene === "MainScene");
  const after = await state();
  assert.equal(sortedBoard(after), sortedBoard(before));
  assert.equal(after.preferences.userid, before.preferences.userid);
});

test("a merge is kept when the page is closed 100 ms after it", async () => {
  const before = await state();
  const seen = new Map();
  let pair;
  for (const e of before.board) {
    if (generators.has(e.id)) continue;
    if (seen.has(e.id)) { pair = [seen.get(e.id), e]; break; }
    seen.set(e.id, e);
  }
  assert.ok(pair, "two equal items to merge");
  await drag(await cellPoint(pair[0].x, pair[0].y), await cellPoint(pair[1].x, pair[1].y));
  await until((n) => window.atelier.state().board.length === n - 1, before.board.length);
  const merged = await state();
  await new Promise((resolve) => setTimeout(resolve, 100));  // the player closes the tab right away
  await page.close();
  page = await openPage();
  assert.equal(sortedBoard(await state()), sortedBoard(merged));
});

test("the game speaks Chinese when asked", async () => {
  await page.close();
  page = await openPage(`${url}/?lang=ChineseSimplified`);
  assert.equal(await page.evaluate(() => window.atelier.text("Canvas/GamePanel/MakeOverButton/Text")), "换装");
  assertDrawn(await shot("3-chinese"), "main scene in Chinese");
});

// A wardrobe longer than its view, written into the save as the game writes it (and synced to
// IndexedDB), then read back by a reload, as a player who has packed many pieces would have it.
async function seedWardrobe(pieces) {
  const saves = await page.evaluate(() => window.atelier.saves);
  await page.evaluate((more) => {
    const crc32 = (text) => {
      let crc = ~0;
      for (const byte of new TextEncoder().encode(text)) {
        crc ^= byte;
        for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
      }
      return (~crc >>> 0).toString(16).padStart(8, "0");
    };
    const file = "/save/preferences.dat";
    const text = Module.FS.readFile(file, { encoding: "utf8" });
    const head = text.indexOf("\n") + 1, tail = text.lastIndexOf("\ncrc32 ");
    const prefs = JSON.parse(text.slice(head, tail));
    const saved = prefs.strings.make_over_data;
    // A fresh player has the default outfit and nothing saved yet.
    const data = saved ? JSON.parse(saved) : { wardrobe: [10001, 10002, 10003, 10004], showForJson: [10001, 10002, 10003, 10004] };
    data.wardrobe.push(...more);
    prefs.strings.make_over_data = JSON.stringify(data);
    const body = JSON.stringify(prefs);
    Module.FS.writeFile(file, text.slice(0, head) + body + "\ncrc32 " + crc32(body) + "\n");
    Module.atelierSync();
  }, pieces);
  await until((n) => window.atelier.saves > n, saves);
  await page.reload();
  await until(() => window.atelier?.ready && window.atelier.state().scene === "MainScene");
  assert.equal((await state()).wardrobe.length, 4 + pieces.length, "the longer wardrobe was read back");
}

test("the wardrobe opens and scrolls", async () => {
  await seedWardrobe([10006, 10007, 10008, 10009, 10010, 10011, 10012]);
  const button = await objectPoint("Canvas/GamePanel/MakeOverButton");
  await page.mouse.click(button.x, button.y);
  await until(() => window.atelier.text("Canvas/MakeOverPanel/Title") === "换装");
  const opened = await shot("4-wardrobe");
  assertDrawn(opened, "wardrobe");
  const view = await objectPoint("Canvas/MakeOverPanel/Wardrobe/View");
  const start = (await state()).frame;
  // The wardrobe opens on its news, the newest pieces at the end: the finger pulls the list down
  // to the pieces gained first.
  await drag(view, { x: view.x, y: view.y + 200 });
  await frameAfter(start);
  const scrolled = await shot("5-wardrobe-scrolled");
  assertDrawn(scrolled, "scrolled wardrobe");
  assert.ok(differenceOf(opened, scrolled) > 0.01, "the wardrobe moved under the finger");
});

test("the desktop's automation script drives the page the same way", async () => {
  const script = [
    "wait-scene MainScene",
    "expect Canvas/GamePanel/MakeOverButton/Text 换装",
    "press Canvas/GamePanel/MakeOverButton",
    "wait-frames 2",
    "expect Canvas/MakeOverPanel/Title 换装",
    "press Canvas/GamePanel/MakeOverButton",  // under the open makeover panel: refused
  ].join("\n");
  await page.reload();
  await until(() => window.atelier?.ready && window.atelier.state().scene === "MainScene");
  const inPage = await page.evaluate((t) => window.atelier.run(t, { print: () => {} }), script);

  const folder = mkdtempSync(join(tmpdir(), "atelier-web-script-"));
  try {
    writeFileSync(join(folder, "script.txt"), script + "\n");
    let desktop = { status: 0, stderr: "" };
    try {
      execFileSync(desktopGame, ["--script", join(folder, "script.txt"), "--data-dir", join(folder, "data"),
        "--language", "ChineseSimplified"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
    } catch (e) {
      desktop = { status: e.status, stderr: e.stderr };
    }
    assert.equal(inPage.status, 2, JSON.stringify(inPage));
    assert.equal(desktop.status, inPage.status, desktop.stderr);
    // Refused on the same line for the same reason.
    const reason = desktop.stderr.match(/script\.txt:(\d+: .*)/);
    assert.ok(reason, desktop.stderr);
    assert.equal(inPage.error, reason[1]);
    assert.match(inPage.error, /^6: Canvas\/GamePanel\/MakeOverButton is /);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// A fresh player on a phone of their own (`device` overrides the context's settings), with every
// buffer of sound the page hands the browser looked at: how many held more than silence.
async function freshPhone(device = {}) {
  const phone = await browser.newContext({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true, ...device });
  await phone.addInitScript(() => {
    window.soundBuffers = { all: 0, loud: 0 };
    const setHandler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess").set;
    const create = AudioContext.prototype.createScriptProcessor;
    AudioContext.prototype.createScriptProcessor = function (...args) {
      const node = create.apply(this, args);
      Object.defineProperty(node, "onaudioprocess", {
        set(handler) {
          setHandler.call(node, (e) => {
            handler(e);
            window.soundBuffers.all++;
            if (e.outputBuffer.getChannelData(0).some((v) => Math.abs(v) > 1e-3)) window.soundBuffers.loud++;
          });
        },
      });
      return node;
    };
  });
  const tab = await phone.newPage();
  tab.on("pageerror", (e) => console.error("page error:", e.message));
  await tab.goto(url);
  await tab.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null,
    { timeout: kTimeout, polling: 100 });
  return { phone, tab };
}

test("sound plays once the player taps, and a tap starts it again whenever the browser holds it back", async () => {
  const { phone, tab } = await freshPhone();
  try {
    const audio = () => tab.evaluate(() => ({ state: window.Module.SDL2?.audioContext?.state, ...window.soundBuffers }));
    const board = (await tab.evaluate(() => window.atelier.state())).board;
    const at = await tab.evaluate(([x, y]) => window.atelier.cellPoint(x, y), [board[0].x, board[0].y]);
    // This browser lets a page it opened play at once; a phone's holds the sound back until a gesture
    // it accepts, which a touch is only when it ends. Twice: SDL asks only at the first touch's start.
    for (const round of [1, 2]) {
      await tab.evaluate(() => window.Module.SDL2.audioContext.suspend());
      await tab.waitForFunction(() => window.Module.SDL2.audioContext.state === "suspended");
      const held = await audio();
      await tab.touchscreen.tap(at.x, at.y);
      await tab.waitForFunction((n) => window.Module.SDL2.audioContext.state === "running" && window.soundBuffers.loud > n,
        held.loud, { timeout: kTimeout, polling: 50 });
      const playing = await audio();
      assert.ok(playing.loud > held.loud, `round ${round}: sound reached the speaker`);
    }
  } finally {
    await phone.close();
  }
});

test("left alone, the page stops its refresh callbacks, and a tap wakes it at once", async () => {
  const { phone, tab } = await freshPhone();
  try {
    const loop = () => tab.evaluate(() => window.atelier.loop());
    // The guide put away, a tap on its text per step.
    for (;;) {
      const hint = await tab.evaluate(() => window.atelier.objectPoint("Canvas/GamePanel/Guide/Hint"));
      if (!hint) break;
      const step = (await tab.evaluate(() => window.atelier.state())).preferences.guide_step ?? 0;
      await tab.touchscreen.tap(hint.x, hint.y);
      await tab.waitForFunction((b) => (window.atelier.state().preferences.guide_step ?? 0) > b, step,
        { timeout: kTimeout, polling: 50 });
    }
    // Nothing moves until the mergeable pair's hint pulses, seconds from now: the loop sleeps.
    await tab.waitForFunction(() => window.atelier.loop().sleepLeft >= 1, null, { timeout: kTimeout, polling: 50 });
    const asleep = await loop();
    const board = (await tab.evaluate(() => window.atelier.state())).board;
    const generator = board.find((e) => generators.has(e.id));
    const at = await tab.evaluate(([x, y]) => window.atelier.cellPoint(x, y), [generator.x, generator.y]);
    const tapped = Date.now();
    await tab.touchscreen.tap(at.x, at.y);  // selects it: the selection ring is drawn
    await tab.waitForFunction((n) => window.atelier.loop().shown > n, asleep.shown, { timeout: kTimeout, polling: 10 });
    const awake = await loop();
    assert.equal(awake.wokenByInput, asleep.wokenByInput + 1, "the tap ended the sleep");
    assert.ok(Date.now() - tapped < asleep.sleepLeft * 1000, "answered before the sleep would have ended");
    assert.ok(awake.refreshes - asleep.refreshes < 10, `${awake.refreshes - asleep.refreshes} refreshes for one tap`);
  } finally {
    await phone.close();
  }
});

// The canvas's backing store beside its size on the page in CSS pixels, and the middle of the
// picture the game lays out (its 720 x 1280 canvas centred in its screen), in the game's pixels.
const canvasSize = (tab) => tab.evaluate(() => {
  const canvas = document.getElementById("canvas"), box = canvas.getBoundingClientRect();
  const middle = JSON.parse(Module.ccall("atelier_canvas_to_screen", "string", ["number", "number"], [360, 640]));
  return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height, middle };
});

const holds = (size, ratio) => Math.abs(size.width - size.cssWidth * ratio) <= 1 &&
  Math.abs(size.height - size.cssHeight * ratio) <= 1 &&
  Math.abs(size.middle[0] - size.width / 2) <= 1 && Math.abs(size.middle[1] - size.height / 2) <= 1;

// The canvas holds `ratio` pixels to a CSS pixel and the game lays out on all of them (waiting for
// a change under way to reach both).
async function assertPixelsPerCssPixel(tab, ratio, what) {
  const deadline = Date.now() + kTimeout;
  let size;
  while (!holds((size = await canvasSize(tab)), ratio) && Date.now() < deadline) await tab.waitForTimeout(20);
  assert.ok(holds(size, ratio), `${what}: a ${size.cssWidth}x${size.cssHeight} canvas should hold ${ratio} pixels ` +
    `to a CSS pixel, it holds ${size.width}x${size.height} and the game's middle is at ${size.middle}`);
}

// A tap on the generator with the finger and one with the mouse (selecting it if it was not, and
// making an item): one energy spent for each item made, so both taps landed where they were aimed.
async function makeItem(tab) {
  const start = await tab.evaluate(() => window.atelier.state());
  const generator = start.board.find((e) => generators.has(e.id));
  const at = await tab.evaluate(([x, y]) => window.atelier.cellPoint(x, y), [generator.x, generator.y]);
  await tab.touchscreen.tap(at.x, at.y);
  await tab.waitForFunction((f) => window.atelier.state().frame > f + 1, start.frame, { timeout: kTimeout, polling: 20 });
  await tab.mouse.click(at.x, at.y);
  await tab.waitForFunction((n) => window.atelier.state().board.length > n, start.board.length,
    { timeout: kTimeout, polling: 20 });
  const made = await tab.evaluate(() => window.atelier.state());
  assert.equal(start.energy - made.energy, made.board.length - start.board.length, "an energy for each item");
  return made;
}

test("on a phone with two pixels to a CSS pixel, the game is drawn on all of them and taps land", async () => {
  const { phone, tab } = await freshPhone({ deviceScaleFactor: 2 });
  try {
    await assertPixelsPerCssPixel(tab, 2, "at ratio 2");
    // The scene laid out on the whole backing store, not on its top-left quarter.
    const image = decodePng(await tab.screenshot({ path: join(shotsDir, "8-ratio-2.png") }));
    assert.equal(image.width, 780);
    const halfW = image.width / 2, halfH = image.height / 2;
    for (const [x, y] of [[0, 0], [halfW, 0], [0, halfH], [halfW, halfH]]) {
      const { colours, covered } = contentOf(regionOf(image, x, y, halfW, halfH));
      assert.ok(colours > 20 && covered > 0.3, `the quarter at (${x}, ${y}) shows too little (${colours} colours, ${covered.toFixed(2)} covered)`);
    }
    const made = await makeItem(tab);
    assert.equal(made.energy, 49);
  } finally {
    await phone.close();
  }
});

test("the canvas follows a turn and a change of pixel ratio, capped at two pixels a CSS pixel, and taps still land", async () => {
  const { phone, tab } = await freshPhone({ deviceScaleFactor: 3 });
  try {
    const cdp = await phone.newCDPSession(tab);
    const steps = [
      { what: "a phone with three pixels to a CSS pixel", ratio: 2 },
      { what: "turned on its side", ratio: 2, change: () => tab.setViewportSize({ width: 780, height: 390 }) },
      // Zoom keeps the screen's pixels and changes how many CSS pixels it has, and the ratio.
      { what: "zoomed out to one pixel a CSS pixel", ratio: 1, change: () => cdp.send("Emulation.setDeviceMetricsOverride",
        { width: 1560, height: 780, deviceScaleFactor: 1, mobile: true }) },
      { what: "zoomed in to 2.5 pixels a CSS pixel", ratio: 2, change: () => cdp.send("Emulation.setDeviceMetricsOverride",
        { width: 624, height: 312, deviceScaleFactor: 2.5, mobile: true }) },
    ];
    for (const step of steps) {
      await step.change?.();
      await assertPixelsPerCssPixel(tab, step.ratio, step.what);
      await makeItem(tab);
    }
  } finally {
    await phone.close();
  }
});

function freePort() {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const installed = (tool) => { try { execFileSync("sh", ["-c", `command -v ${tool}`]); return true; } catch { return false; } };

test("behind HAProxy terminating TLS (server/deploy), the page plays over https", async (t) => {
  if (!installed("haproxy") || !installed("openssl")) return t.skip("haproxy or openssl is not installed");
  const folder = mkdtempSync(join(tmpdir(), "atelier-web-tls-"));
  let balancer;
  try {
    const pem = join(folder, "site.pem");
    execFileSync("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
      "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
      "-keyout", pem + ".key", "-out", pem], { stdio: "ignore" });
    const port = await freePort();
    const backend = new URL(url).host;
    balancer = spawn("haproxy", ["-db", "-f", join(resources, "../server/deploy/haproxy.cfg")], {
      stdio: ["ignore", "ignore", "inherit"],
      env: { ...process.env, ATELIER_LISTEN: `127.0.0.1:${port}`, ATELIER_TLS_PEM: pem,
        ATELIER_SERVER1: backend, ATELIER_SERVER2: backend, ATELIER_SERVER3: backend },
    });
    const origin = `https://127.0.0.1:${port}`;
    // A certificate of our own making: this browser context takes it, as a tester's would.
    const secure = await browser.newContext({ viewport: { width: 390, height: 780 }, ignoreHTTPSErrors: true });
    try {
      const deadline = Date.now() + kTimeout;
      for (;;) {
        const answer = await secure.request.get(`${origin}/`).catch(() => null);
        if (answer?.status() === 200) break;
        assert.ok(Date.now() < deadline, "HAProxy never answered");
        await new Promise((r) => setTimeout(r, 100));
      }
      const tab = await secure.newPage();
      await tab.goto(origin);
      await tab.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null,
        { timeout: kTimeout, polling: 100 });
      const s = await tab.evaluate(() => window.atelier.state());
      assert.ok(s.preferences.userid, "logged in over https");
      assert.equal(await tab.evaluate(() => location.protocol), "https:");
      assertDrawn(decodePng(await tab.screenshot({ path: join(shotsDir, "7-https.png") })), "main scene over https");
    } finally {
      await secure.close();
    }
  } finally {
    balancer?.kill();
    rmSync(folder, { recursive: true, force: true });
  }
});

test("installable: a manifest with icons, and the page's files kept on the device for the next opening", async () => {
  const manifest = await (await page.request.get(`${url}/manifest.webmanifest`)).json();
  assert.equal(manifest.name, "Atelier");
  assert.equal(manifest.display, "standalone");
  for (const icon of manifest.icons) {
    const res = await page.request.get(`${url}/${icon.src}`);
    assert.equal(res.status(), 200, icon.src);
    assert.equal(res.headers()["content-type"], "image/png");
    const image = decodePng(await res.body());
    assert.equal(`${image.width}x${image.height}`, icon.sizes);
  }
  // The worker has put every file of the page away once its cache holds the largest.
  const cached = () => page.evaluate(async () => {
    for (const name of await caches.keys()) if (await (await caches.open(name)).match("atelier.data")) return true;
    return false;
  });
  const deadline = Date.now() + kTimeout;
  while (!(await cached())) {
    assert.ok(Date.now() < deadline, "the page's files were never kept");
    await page.waitForFunction(() => true, null, { polling: 100 });
  }
  // With the server gone, the page still opens from the device (only the login needs the network).
  await page.close();
  server.removeAllListeners("exit");
  const stopped = new Promise((resolve) => server.once("exit", resolve));
  server.kill();
  await stopped;
  page = await context.newPage();
  await page.goto(url);
  await until(() => window.atelier?.ready && window.atelier.state().scene === "StartScene");
  assertDrawn(await shot("6-offline-start"), "start scene opened without the server");
});
