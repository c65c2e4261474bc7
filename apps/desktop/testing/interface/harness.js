// Tests and benchmarks only: the program without its window on a data folder
// of its own, and one headless Chromium whose pages get the token the way the
// desktop window gives it. Every page opened through `open` is watched: a
// console error, a script error, a failed request or a refusal that the flow
// did not say it expects fails the flow.
"use strict";

const { spawn, execFile } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const readline = require("node:readline");
const { chromium } = require("playwright-core");

// `extraEnv`: settings of the program's environment (a relay's address) for this host alone.
async function startHost(binary, extraEnv = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-pages-"));
  fs.mkdirSync(path.join(home, "run"), { mode: 0o700 });
  const env = {
    ...process.env,
    XDG_RUNTIME_DIR: path.join(home, "run"),
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_DATA_HOME: path.join(home, "share"),
    // Secrets stay in memory: the test never reaches the user's keychain.
    DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent",
    ...extraEnv,
  };
  const child = spawn(binary, [path.join(home, "data")], { stdio: ["pipe", "pipe", "pipe"], env });
  let errors = "";
  let stopping = false;
  child.stderr.on("data", (d) => (errors = (errors + d).slice(-20000)));
  // A host that ends before it is stopped says how, with the end of what it wrote.
  child.once("exit", (code, signal) => {
    if (!stopping) console.error(`the page host ended early (code ${code}, signal ${signal}):\n${errors.slice(-4000)}`);
  });
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const first = await lines.next();
  if (first.done) throw new Error(`the page host didn't start: ${errors}`);
  const { api, token } = JSON.parse(first.value);
  return {
    api,
    token,
    home,
    // One command of the host's protocol; its answer line.
    async command(line) {
      child.stdin.write(`${line}\n`);
      return (await lines.next()).value;
    },
    async stop() {
      stopping = true;
      child.stdin.end();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

function chromiumPath() {
  for (const p of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) if (fs.existsSync(p)) return p;
  throw new Error("Chromium is needed; scripts/install-deps installs it");
}

async function startBrowser() {
  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), args, headless: true });
}

// The script the desktop window runs before any page script, plus, for the
// tests, the request that every API answer and live frame be held against
// its shape (the benchmarks measure the page without it).
function initScript(api, token, checkShapes = true) {
  const script = `window.__CORVALITH__ = Object.freeze({ api: ${JSON.stringify(api)}, token: ${JSON.stringify(token)}, desktop: true });`;
  return checkShapes ? `${script}\nwindow.__CORVALITH_CHECK_SHAPES__ = true;` : script;
}

class Watched {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.problems = [];
    this.allowed = [];
    page.on("console", (m) => {
      if (m.type() !== "error") return;
      // Chromium also logs every answer of 400 and above; those are judged below.
      if (/^Failed to load resource: the server responded with a status of \d+/.test(m.text())) return;
      this.problems.push(`console: ${m.text()}`);
    });
    page.on("pageerror", (e) => this.problems.push(`script error: ${e.message}`));
    page.on("requestfailed", (r) => {
      // A frame or socket the test closes on purpose is not a failure.
      if (r.failure()?.errorText === "net::ERR_ABORTED") return;
      this.problems.push(`request failed: ${r.method()} ${r.url()} ${r.failure()?.errorText}`);
    });
    page.on("response", (r) => {
      if (r.status() < 400) return;
      const url = new URL(r.url());
      const what = `${r.request().method()} ${url.pathname}`;
      if (!this.allowed.some(([pattern, status]) => status === r.status() && pattern.test(what))) {
        this.problems.push(`refused: ${what} answered ${r.status()}`);
      }
    });
  }

  // The flow expects `status` for requests matching `pattern` ("METHOD /path").
  allow(pattern, status) {
    this.allowed.push([pattern, status]);
  }
}

module.exports = { startHost, startBrowser, initScript, Watched, execFile };
