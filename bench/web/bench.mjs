// The browser build's numbers, each beside a reference measured in the same run:
//   - the download: wasm + js + data as sent with brotli and with gzip, against the raw bytes
//     (target: at most 3 MB compressed);
//   - the first main-scene frame after the page is opened in headless Chromium, against a page
//     that only makes a WebGL canvas and draws one frame (target: at most 3 s);
//   - the browser's CPU over 10 s of an idle main scene, against 10 s of an empty page
//     (target: at most 5 % of a core).
//   node bench.mjs PAGE_DIR SERVER RESOURCES [--smoke]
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
  for (const name of ["atelier.wasm", "atelier.js", "atelier.data"]) {
    const file = join(pageDir, name);
    const bytes = readFileSync(file);
    raw += bytes.length;
    try {
      br += statSync(file + ".br").size;
      gz += statSync(file + ".gz").size;
    } catch {
      br += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
      gz += gzipSync(bytes, { level: 9 }).length;
    }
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

async function idleCpu(browser, url, serverPid) {
  const measure = async (open) => {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const page = await context.newPage();
    await open(page);
    await new Promise((r) => setTimeout(r, 2000));  // past the opening's animations
    const before = browserCpuSeconds(process.pid, serverPid);
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, idleSeconds * 1000));
    const share = (browserCpuSeconds(process.pid, serverPid) - before) / ((Date.now() - t0) / 1000);
    await context.close();
    return share;
  };
  const game = await measure(async (p) => {
    await p.goto(url);
    await p.waitForFunction(() => window.atelier?.ready && window.atelier.state().scene === "MainScene", null, { timeout: 60_000 });
  });
  const blank = await measure((p) => p.goto("about:blank"));
  console.log(`idle main scene: ${(game * 100).toFixed(1)} % of a core over ${idleSeconds} s (empty page ${(blank * 100).toFixed(1)} %; target <= 5 %)`);
  console.log(`cpu ratio game / empty page = ${(game / Math.max(blank, 1e-3)).toFixed(2)}`);
}

const { server, url } = await startServer();
const browser = await launch();
try {
  sizes();
  await firstFrames(browser, url);
  await idleCpu(browser, url, server.pid);
} finally {
  await browser.close();
  server.kill();
}
