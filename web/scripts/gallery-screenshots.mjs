#!/usr/bin/env node
// Builds the kit gallery, serves it on loopback and photographs it in
// headless Chromium in the light and the dark theme. It also checks, in the
// real engine, the style rules that must win over utilities.
//
//   node scripts/gallery-screenshots.mjs [output-folder]
//
// Prints the screenshot paths; exits non-zero when a check fails.
import { createServer } from "node:http";
import { mkdir, readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const webDir = resolve(fileURLToPath(import.meta.url), "../..");
const distDir = join(webDir, "dist-gallery");
const outDir = resolve(process.argv[2] ?? join(distDir, "screenshots"));
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".svg": "image/svg+xml", ".json": "application/json", ".wasm": "application/wasm" };

async function buildGallery() {
  process.env.QUORVANE_GALLERY = "1";
  const { build } = await import("vite");
  await build({ root: webDir, logLevel: "warn", configFile: join(webDir, "vite.config.ts") });
}

function serve(root) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^([/\\])+/, "");
    const file = join(root, path || "gallery.html");
    if (!file.startsWith(root)) return res.writeHead(403).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

async function checkRules(page, theme) {
  const probe = (selector, pseudo, prop) =>
    page.evaluate(([s, p, k]) => getComputedStyle(document.querySelector(s), p).getPropertyValue(k), [selector, pseudo, prop]);
  const expect = [
    ["glass-btn keeps 0.5rem over a rounding utility", '[data-probe="glass-btn-radius"]', null, "border-top-left-radius", "8px"],
    ["floating-panel gives 20px over a rounding utility", '[data-probe="floating-panel-radius"]', null, "border-top-left-radius", "20px"],
    ["range track colour", '[data-probe="range"]', null, "background-color", theme === "dark" ? "rgb(55, 65, 81)" : "rgba(0, 0, 0, 0.15)"],
  ];
  const failures = [];
  for (const [name, selector, pseudo, prop, want] of expect) {
    const got = (await probe(selector, pseudo, prop)).trim();
    if (got !== want) failures.push(`${theme}: ${name}: ${prop} is ${got}, expected ${want}`);
  }
  return failures;
}

async function main() {
  await buildGallery();
  await mkdir(outDir, { recursive: true });
  const server = await serve(distDir);
  const { port } = server.address();
  const { chromium } = await import("playwright-core");
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  const failures = [];
  const shots = [];
  try {
    // One page for everything: opening a page costs seconds in this browser.
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 }, deviceScaleFactor: 1 });
    page.on("pageerror", (err) => failures.push(`page error: ${err.message}`));
    const open = async (query) => {
      await page.goto(`http://127.0.0.1:${port}/gallery.html?${query}`);
      await page.waitForSelector("body[data-ready='1']");
    };
    for (const theme of ["light", "dark"]) {
      await open(`theme=${theme}`);
      await page.waitForTimeout(400); // entrance animations settle
      failures.push(...(await checkRules(page, theme)));
      const file = join(outDir, `gallery-${theme}.png`);
      await page.screenshot({ path: file });
      shots.push(file);
      await page.getByRole("combobox", { name: "Language" }).click();
      await page.waitForTimeout(200);
      const withList = join(outDir, `gallery-${theme}-select-open.png`);
      await page.screenshot({ path: withList });
      shots.push(withList);
    }
    // Reduced motion: the panel stands without its slide.
    await page.emulateMedia({ reducedMotion: "reduce" });
    await open("theme=light");
    const panel = await page.evaluate(() => {
      const cs = getComputedStyle(document.querySelector('[data-panel-id="gallery-panel"]'));
      return { animation: cs.animationName, opacity: cs.opacity, transform: cs.transform };
    });
    // Without its slide, but still placed by its translation.
    if (panel.animation !== "none" || panel.opacity !== "1" || panel.transform === "none") {
      failures.push(`reduced motion: panel ${JSON.stringify(panel)}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  for (const s of shots) console.log(s);
  if (failures.length) {
    console.error(failures.join("\n"));
    process.exit(1);
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
