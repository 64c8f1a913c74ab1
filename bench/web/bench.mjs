// The browser build's numbers, each beside a reference measured in the same run:
//   - the download: wasm + js + data as sent with brotli and with gzip, against the raw bytes
//     (target: at most 3 MB compressed), and each file's three sizes;
//   - the first main-scene frame after the page is opened in headless Chromium, against a page
//     that only makes a WebGL canvas and draws one frame (target: at most 3 s);
//   - the browser's CPU over 10 s of the main scene at rest (the guide put away, the hint done
//     pulsing; its music playing, and then with the page's audio suspended), and apart over 10 s
//     of a fresh player's guide hand bobbing, against 10 s of that WebGL page left alone, of a
//     page that only plays a tone the way SDL plays sound (target: at most 5 % of a core at rest),
//     and of a WebGL page presenting a cleared canvas as often as the bobbing hand is drawn;
//   - the bobbing hand again at two pixels to a CSS pixel, against the same at one.
//   node bench.mjs PAGE_DIR SERVER RESOURCES [--smoke]
// --smoke: one load, 1 s of each idle, and no wait for the hint to finish pulsing.
import { spawn, execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync, brotliCompressSync, constants } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, "../../tests/web/"))("playwright-core");
const [pageDir, serverBinary, resources, ...rest] = process.argv.slice(2);
const smoke = rest.includes("--smoke");
const idleSeconds = smoke ? 1 : 10;
const loads = smoke ? 1 : 5;
const settleMs = smoke ? 200 : 2000;  // before an idle measurement: past a page's own start

function chromiumPath() {
  if (process.env.ATELIER_CHROMIUM) return process.env.ATELIER_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(serverBinary, ["--web", pageDir, "--resources", resources], { stdio: ["ignore", "pipe", "inherit"] });
    server.on("error", reject);
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("\n")) resolve({ server, url: out.split("\n")[0].trim() });
    });
  });
}

const mb = (bytes) => (bytes / 1e6).toFixed(2) + " MB";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Bytes as the server sends them: the prebuilt twins for wasm and data, the server's own
// compression (the same codings, default levels) for the script.
function sizes() {
  let raw = 0, br = 0, gz = 0;
  const kb = (bytes) => (bytes / 1e3).toFixed(1) + " KB";
  for (const name of ["atelier.wasm", "atelier.js", "atelier.data"]) {
    const file = join(pageDir, name);
    const bytes = readFileSync(file);
    let fileBr, fileGz;
    try {
      fileBr = statSync(file + ".br").size;
      fileGz = statSync(file + ".gz").size;
    } catch {
      fileBr = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
      fileGz = gzipSync(bytes, { level: 9 }).length;
    }
    console.log(`  ${name}: raw ${kb(bytes.length)}, gzip ${kb(fileGz)}, brotli ${kb(fileBr)}`);
    raw += bytes.length, br += fileBr, gz += fileGz;
  }
  console.log(`download: raw ${mb(raw)}, gzip ${mb(gz)}, brotli ${mb(br)} (target <= 3 MB compressed)`);
  console.log(`bytes ratio brotli / raw = ${(br / raw).toFixed(3)}`);
}

// CPU seconds of every process this one started (the browser and its helpers) but the server.
function browserCpuSeconds(rootPid, skipPid) {
  const tick = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
  const stats = execFileSync("sh", ["-c", "cat /proc/[0-9]*/stat 2>/dev/null || true"], { encoding: "utf8", maxBuffer: 1 << 26 });
  const parent = new Map(), cpu = new Map();
  for (const line of stats.split("\n")) {
    const close = line.lastIndexOf(")");
    if (close < 0) continue;
    const pid = Number(line.slice(0, line.indexOf(" ")));
    const fields = line.slice(close + 2).split(" ");
    parent.set(pid, Number(fields[1]));
    cpu.set(pid, (Number(fields[11]) + Number(fields[12])) / tick);
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === skipPid || p === rootPid) { if (p === rootPid && pid !== rootPid) total += seconds; break; }
    }
  }
  return total;
}

async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
}

const kReferencePage = `<!doctype html><canvas id=c width=450 height=800></canvas><script>
  const gl = document.getElementById("c").getContext("webgl2");
  gl.clearColor(0.9, 0.5, 0.7, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  requestAnimationFrame(() => { window.drawn = performance.now(); });
</script>`;

// Sound as SDL plays it in a page: a script processor of the game's buffer size filling each
// buffer from script (a tone here), on the browser's own audio context.
const kSoundPage = `<!doctype html><script>
  const context = new AudioContext();
  const node = context.createScriptProcessor(2048, 0, 1);
  let phase = 0;
  node.onaudioprocess = (e) => {
    const out = e.outputBuffer.getChannelData(0);
    for (let i = 0; i < out.length; i++) out[i] = 0.2 * Math.sin(phase++ * 0.05);
  };
  node.connect(context.destination);
  window.drawn = performance.now();
</script>`;

// A WebGL canvas cleared and presented `rate` times a second: what showing a frame at all costs
// this browser (software GL), whatever the frame holds.
const presentingPage = (rate) => `<!doctype html><canvas id=c width=450 height=800></canvas><script>
  const gl = document.getElementById("c").getContext("webgl", { alpha: false, antialias: false });
  let n = 0;
  const frame = () => {
    gl.clearColor(0.9, 0.5, (n++ % 10) / 10, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    setTimeout(() => requestAnimationFrame(frame), 1000 / ${rate} - 8);
  };
  requestAnimationFrame(frame);
  window.drawn = performance.now();
</script>`;

async function firstFrames(browser, url) {
  const game = [], reference = [];
  for (let i = 0; i < loads; i++) {
    for (const [list, open] of [[game, (p) => p.goto(url)], [reference, (p) => p.setContent(kReferencePage)]]) {
      const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
      const page = await context.newPage();
      const start = Date.now();
      await open(page);
      if (list === game)
        await page.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene" &&
          window.atelier.state().frame > 0, null, { timeout: 60_000, polling: 10 });
      else
        await page.waitForFunction(() => window.drawn, null, { timeout: 60_000, polling: 10 });
      list.push(Date.now() - start);
      await context.close();
    }
  }
  console.log(`first main-scene frame: ${median(game)} ms (median of ${loads}; reference WebGL page ${median(reference)} ms; target <= 3000 ms)`);
  console.log(`ms ratio game / reference = ${(median(game) / Math.max(1, median(reference))).toFixed(2)}`);
}

const loopCounts = (page) => page.evaluate(() => window.atelier.loop());
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The browser's share of a core over `idleSeconds` with the page as it is, and what the game's
// frame loop did meanwhile (when the page is the game's).
async function cpuShare(page, serverPid, game) {
  const before = browserCpuSeconds(process.pid, serverPid);
  const counts = game ? await loopCounts(page) : null;
  const t0 = Date.now();
  await pause(idleSeconds * 1000);
  const seconds = (Date.now() - t0) / 1000;
  const share = (browserCpuSeconds(process.pid, serverPid) - before) / seconds;
  if (!game) return { share, what: "" };
  const after = await loopCounts(page);
  const rate = (key) => (after[key] - counts[key]) / seconds;
  return { share, drawn: rate("shown"),
    what: ` (${rate("frames").toFixed(1)} frames/s, ${rate("shown").toFixed(1)} drawn/s, ${rate("refreshes").toFixed(1)} refresh callbacks/s)` };
}

// Puts the fresh player's guide away as a player would, a tap on its text per step, and waits
// until the board stands still: the frame loop asleep and nothing drawn for longer than the pause
// between two pulses of the mergeable pair's hint, which pulses a few times first.
const kStillMs = 7000;
async function bringToRest(page) {
  for (let step = 0; step < 8; step++) {
    const hint = await page.evaluate(() => window.atelier.objectPoint("Canvas/GamePanel/Guide/Hint"));
    if (!hint) break;
    const before = (await page.evaluate(() => window.atelier.state())).preferences.guide_step ?? 0;
    await page.mouse.click(hint.x, hint.y);
    await page.waitForFunction((b) => (window.atelier.state().preferences.guide_step ?? 0) > b, before, { timeout: 10_000 });
  }
  if (smoke) return;
  let last = await loopCounts(page), still = Date.now();
  const deadline = Date.now() + 90_000;
  while (Date.now() - still < kStillMs || last.sleepLeft === 0) {
    if (Date.now() > deadline) throw new Error("the main scene did not come to rest in 90 s");
    await pause(250);
    const now = await loopCounts(page);
    if (now.shown !== last.shown) still = Date.now();
    last = now;
  }
}

async function idleCpu(browser, url, serverPid) {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null, { timeout: 60_000 });
  await pause(settleMs);  // past the opening's animations
  const bobbing = await cpuShare(page, serverPid, true);
  await bringToRest(page);
  const rest = await cpuShare(page, serverPid, true);
  // The same page with its sound stopped: what its frames cost.
  await page.evaluate(() => window.Module.SDL2?.audioContext?.suspend());
  const silent = await cpuShare(page, serverPid, true);
  await context.close();

  const alone = async (html) => {
    const referenceContext = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const reference = await referenceContext.newPage();
    await reference.setContent(html);
    await reference.waitForFunction(() => window.drawn, null, { timeout: 60_000 });
    await pause(settleMs);
    const share = await cpuShare(reference, serverPid, false);
    await referenceContext.close();
    return share;
  };
  const webgl = await alone(kReferencePage);
  const sound = await alone(kSoundPage);
  const presenting = await alone(presentingPage(Math.max(1, Math.round(bobbing.drawn))));

  const pct = (x) => (x.share * 100).toFixed(1) + " %";
  console.log(`idle main scene at rest, its music playing: ${pct(rest)} of a core over ${idleSeconds} s${rest.what} ` +
    `(WebGL page left alone ${pct(webgl)}, a page only playing a tone as SDL plays sound ${pct(sound)}; target <= 5 %)`);
  console.log(`idle main scene at rest, its audio context suspended: ${pct(silent)}${silent.what}`);
  console.log(`guide hand bobbing: ${pct(bobbing)} of a core over ${idleSeconds} s${bobbing.what} ` +
    `(a WebGL page presenting a cleared canvas as often: ${pct(presenting)})`);
  const ratio = (a, b) => (a.share / Math.max(b.share, 1e-3)).toFixed(2);
  console.log(`cpu ratio at rest / WebGL page = ${ratio(rest, webgl)}`);
  console.log(`cpu ratio at rest / tone page = ${ratio(rest, sound)}`);
  console.log(`cpu ratio bobbing / presenting page = ${ratio(bobbing, presenting)}`);
  return bobbing;
}

// The bobbing hand again on a phone's screen with two pixels to a CSS pixel (the canvas holds
// four times the pixels, each frame fills them all), against the same at one.
async function bobbingAtRatioTwo(browser, url, serverPid, atOne) {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null, { timeout: 60_000 });
  await pause(settleMs);
  const atTwo = await cpuShare(page, serverPid, true);
  const canvas = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
  await context.close();
  console.log(`guide hand bobbing, ${canvas} canvas at 2 pixels a CSS pixel: ${(atTwo.share * 100).toFixed(1)} % of a core` +
    `${atTwo.what} (at 1 pixel a CSS pixel: ${(atOne.share * 100).toFixed(1)} %)`);
  console.log(`cpu ratio bobbing at ratio 2 / at ratio 1 = ${(atTwo.share / Math.max(atOne.share, 1e-3)).toFixed(2)}`);
}

const { server, url } = await startServer();
const browser = await launch();
try {
  sizes();
  await firstFrames(browser, url);
  const bobbing = await idleCpu(browser, url, server.pid);
  await bobbingAtRatioTwo(browser, url, server.pid, bobbing);
} finally {
  await browser.close();
  server.kill();
}
