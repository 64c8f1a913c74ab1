// Runs an automation script (the commands of `atelier --headless --script`) on the browser build in
// headless Chromium: dumps go to standard output, screenshots to the named files, and "restart"
// reloads the page on the same saves. Exit status as on the desktop: 0 done, 1 an expectation
// failed, 2 a bad line or a missing object.
//   node run_script.mjs URL SCRIPT
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { chromium } from "playwright-core";

const [url, scriptFile] = process.argv.slice(2);
if (!url || !scriptFile) {
  console.error("usage: node run_script.mjs URL SCRIPT");
  process.exit(2);
}
const text = readFileSync(scriptFile, "utf8");
const executablePath = process.env.ATELIER_CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({
  executablePath, headless: true,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
});
let status = 2;
try {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.exposeFunction("atelierPrint", (line) => console.log(line));
  await page.exposeFunction("atelierScreenshot", async (file) => { await page.screenshot({ path: resolve(file) }); });
  let firstLine = 1;
  for (;;) {
    await page.goto(url);
    await page.waitForFunction(() => window.atelier?.ready && window.atelier.run, null, { timeout: 60_000 });
    const result = await page.evaluate(([t, first]) => window.atelier.run(t, {
      firstLine: first, print: (s) => window.atelierPrint(s), screenshot: (f) => window.atelierScreenshot(f),
    }), [text, firstLine]);
    if (result.restart) { firstLine = result.line + 1; continue; }
    if (result.error) console.error(`atelier: ${scriptFile}:${result.error}`);
    status = result.status;
    break;
  }
} finally {
  await browser.close();
}
process.exit(status);
