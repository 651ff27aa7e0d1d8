// The page of vexapack web in a real browser: Debian's chromium, headless,
// driven by puppeteer-core, the folder served from 127.0.0.1 by this
// script, which is also the browser's only proxy, so that it sees every
// request the browser makes. Checks that the page asks for nothing outside
// its folder, that DOSBox shows the installer's screens as the host
// engine's pictures show them (welcome, directory, confirmation, final),
// that Enter three times installs, that Enter on the final screen starts the
// demo's configuration program, whose screens appear as its pictures in
// DOSBox show them (the settings, one changed, saved), and that the page
// then lists every file the two runs on the host left, the configuration's
// VEXA.INI included. Screenshots go to the output folder.
//
//   node web_page_test.mjs SITE REFERENCE CONFIG_REFERENCE HOST_C OUT
//
// SITE: the folder vexapack web wrote; REFERENCE: vexarun --png pictures
// of the same installer with keys ENTER ENTER ENTER ESC (0001 welcome,
// 0002 directory, 0003 confirmation, 0004 final); CONFIG_REFERENCE: those
// of the configuration program in DOSBox with keys DOWN LEFT, ENTER, ENTER
// (0001 its settings, 0002 the interrupt changed, 0003 saved); HOST_C: the
// host engine's drive C: after both runs; OUT: where screenshots go.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [site, reference, configReference, hostC, out] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const TIMEOUT_MS = 90000;
// A DOSBox frame and a picture of the same screen differ only where the
// cursor blinks.
const SAME_SCREEN = 0.995;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures.push(what);
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
                ".txt": "text/plain" };

// Serves site, and is the browser's proxy for everything else. Records each
// request that is not for a file inside site: as the page's when it names
// the page as its referrer or origin, else as the browser's own (its update
// and account checks, which headless flags do not all silence).
function serve() {
  const faults = [], browserOwn = [];
  const server = http.createServer((req, res) => {
    const origin = `127.0.0.1:${server.address().port}`;
    let url;
    try { url = new URL(req.url, `http://${req.headers.host}`); } catch { url = null; }
    const file = url && path.join(site, decodeURIComponent(url.pathname));
    const inside = url && url.host === origin && file.startsWith(site + path.sep) && fs.existsSync(file) &&
                   fs.statSync(file).isFile();
    if (!inside) {
      const fromPage = (url && url.host === origin) ||
                       [req.headers.referer, req.headers.origin].some((h) => h && h.includes(`//${origin}`));
      (fromPage ? faults : browserOwn).push(req.url);
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  // https and anything else tunnelled through the proxy: never opened.
  server.on("connect", (req, socket) => { browserOwn.push(`CONNECT ${req.url}`); socket.destroy(); });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, faults, browserOwn })));
}

async function launch(port) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                // What else the browser would fetch for itself, not for the page.
                "--disable-default-apps", "--disable-domain-reliability", "--no-pings",
                "--disable-client-side-phishing-detection", "--disable-breakpad", "--disable-extensions",
                "--disable-features=NetworkTimeServiceQuerying,OptimizationHints,MediaRouter,Translate," +
                  "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
                `--proxy-server=http://127.0.0.1:${port}`,
                "--proxy-bypass-list=<-loopback>"];
  // Chromium's sandbox does not start as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "vexa-chromium-"));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir,
                                           defaultViewport: { width: 900, height: 1100 } });
  return { browser, userDataDir };
}

// The share of pixels of the page's canvas equal to the picture (PNG bytes).
async function likeness(page, png) {
  return page.evaluate(async (dataUrl) => {
    const canvas = document.getElementById("screen");
    if (canvas.hidden || canvas.width !== 720 || canvas.height !== 400) return 0;
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const paper = document.createElement("canvas");
    paper.width = 720; paper.height = 400;
    const c = paper.getContext("2d");
    c.drawImage(image, 0, 0);
    const want = c.getImageData(0, 0, 720, 400).data;
    const have = canvas.getContext("2d").getImageData(0, 0, 720, 400).data;
    let same = 0;
    const near = (a, b) => Math.abs(a - b) <= 8;
    for (let i = 0; i < want.length; i += 4)
      if (near(want[i], have[i]) && near(want[i + 1], have[i + 1]) && near(want[i + 2], have[i + 2])) ++same;
    return same / (want.length / 4);
  }, "data:image/png;base64," + fs.readFileSync(png).toString("base64"));
}

async function waitForScreen(page, name, png) {
  const start = Date.now();
  let best = 0;
  while (Date.now() - start < TIMEOUT_MS) {
    best = Math.max(best, await likeness(page, png));
    if (best >= SAME_SCREEN) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  check(best >= SAME_SCREEN, `the ${name} screen appears (${(best * 100).toFixed(2)}% of pixels as the host's picture)`);
  await page.screenshot({ path: path.join(out, `${name}.png`) });
}

function hostFiles(dir, prefix = "C:") {
  const files = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name), name = `${prefix}\\${entry.name}`;
    if (entry.isDirectory()) files.push(...hostFiles(full, name));
    else files.push(`${name} (${fs.statSync(full).size} bytes)`);
  }
  return files.sort((a, b) => a.localeCompare(b));
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const { server, faults, browserOwn } = await serve();
  const { port } = server.address();
  const { browser, userDataDir } = await launch(port);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    // What the page and its workers ask for, https included.
    const home = `http://127.0.0.1:${port}/`;
    page.on("request", (r) => {
      const url = r.url();
      if (!url.startsWith(home) && !url.startsWith("data:") && !url.startsWith("blob:")) faults.push(url);
    });
    await page.goto(`http://127.0.0.1:${port}/index.html`, { waitUntil: "load" });
    check(await page.$eval("#download", (a) => a.getAttribute("href")) === "INSTALL.EXE", "the page links INSTALL.EXE");
    await waitForScreen(page, "welcome", path.join(reference, "0001.png"));
    await page.keyboard.press("Enter");
    await waitForScreen(page, "directory", path.join(reference, "0002.png"));
    await page.keyboard.press("Enter");
    await waitForScreen(page, "confirmation", path.join(reference, "0003.png"));
    await page.keyboard.press("Enter");
    await waitForScreen(page, "final", path.join(reference, "0004.png"));
    await page.keyboard.press("Enter");
    await waitForScreen(page, "configuration", path.join(configReference, "0001.png"));
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowLeft");
    await waitForScreen(page, "configuration changed", path.join(configReference, "0002.png"));
    await page.keyboard.press("Enter");
    await waitForScreen(page, "configuration saved", path.join(configReference, "0003.png"));
    await page.keyboard.press("Enter");
    await page.waitForSelector("#installed:not([hidden])", { timeout: TIMEOUT_MS }).catch(() => {});
    const listed = await page.$$eval("#files li", (items) => items.map((li) => li.textContent));
    const expected = hostFiles(hostC);
    check(JSON.stringify(listed) === JSON.stringify(expected),
          `the page lists every installed file (${listed.length} listed, ${expected.length} installed)`);
    if (JSON.stringify(listed) !== JSON.stringify(expected))
      console.log(`  listed:   ${listed.join(", ")}\n  expected: ${expected.join(", ")}`);
    await page.screenshot({ path: path.join(out, "ended.png"), fullPage: true });
    check(errors.length === 0, `no script errors${errors.length ? ": " + errors.join("; ") : ""}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  check(faults.length === 0, `the page asked for nothing outside its folder${faults.length ? ": " + faults.join(", ") : ""}`);
  if (browserOwn.length) console.log(`  refused, the browser's own: ${browserOwn.join(", ")}`);
  console.log(`screenshots in ${out}`);
  console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
