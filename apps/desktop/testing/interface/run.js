// Tests only: every page of the web interface in headless Chromium over the
// program on a fresh data folder. Each flow opens its pages (each load must be
// clean: no console or script error, no failed request, no refusal it didn't
// expect), checks them with axe-core in dark and light (no serious or
// critical finding), keeps their screenshots, and walks what a streamer does
// on that page. Flows run side by side in one browser.
//
//   node run.js <page host program> <screenshot folder> [flow ...]
// Prints one line per flow ("ok name" or "FAIL name: ...") and exits 1 when
// any failed.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const { startHost, startBrowser, initScript, Watched } = require("./harness.js");

const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// How long any wait of a flow may last: a bound for a machine busy with other
// work, not a speed check (the benchmarks time the pages).
const waitLimit = 60000;

class Flow {
  constructor(name, host, browser, screens, hostBinary) {
    this.name = name;
    this.host = host;
    this.hostBinary = hostBinary;
    this.ownHosts = [];
    this.browser = browser;
    this.screens = screens;
    this.watched = [];
    this.contexts = [];
  }

  // A page of the interface at "#/<route>", signed in as the desktop window is.
  // `allow`: [pattern, status] pairs the page may answer before goto returns.
  // `host`: a program of the flow's own (ownHost) in place of the shared one.
  async open(route, { signedIn = true, allow = [], host = this.host } = {}) {
    const context = await this.browser.newContext({ viewport: { width: 1240, height: 800 }, colorScheme: "dark" });
    this.contexts.push(context);
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: host.api });
    if (signedIn) await context.addInitScript(initScript(host.api, host.token));
    const page = await context.newPage();
    page.setDefaultTimeout(waitLimit);
    const w = new Watched(page, route);
    this.watched.push(w);
    page.watched = w;
    for (const [pattern, status] of allow) w.allow(pattern, status);
    await page.goto(route.startsWith("http") ? route : `${host.api}/app/#/${route}`);
    return page;
  }

  // A program of the flow's own on a fresh data folder, for a flow that needs
  // a state no other flow changes (a first start) or settings of its own;
  // stopped when the flow ends.
  async ownHost(extraEnv = {}) {
    const host = await startHost(this.hostBinary, extraEnv);
    this.ownHosts.push(host);
    return host;
  }

  // A page outside the interface (an overlay page), watched the same way.
  async openAddress(address) {
    const context = await this.browser.newContext({ viewport: { width: 960, height: 540 } });
    this.contexts.push(context);
    const page = await context.newPage();
    page.setDefaultTimeout(waitLimit);
    page.watched = new Watched(page, address);
    this.watched.push(page.watched);
    return page;
  }

  async ready(page, name) {
    await page.waitForSelector(`body[data-ready="${name}"]`, { timeout: waitLimit });
  }

  // axe-core in both colour schemes, and a screenshot of each.
  async look(page, shot) {
    for (const scheme of ["dark", "light"]) {
      await page.emulateMedia({ colorScheme: scheme });
      if (!(await page.evaluate(() => typeof window.axe !== "undefined"))) await page.evaluate(axeSource);
      const found = await page.evaluate(async () => {
        const r = await window.axe.run(document, { resultTypes: ["violations"] });
        return r.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`);
      });
      for (const f of found) this.fail(`axe in ${scheme} on ${shot}: ${f}`);
      await page.screenshot({ path: path.join(this.screens, `${shot}-${scheme}.png`), fullPage: true });
    }
    await page.emulateMedia({ colorScheme: "dark" });
  }

  // A call to the API as the window makes it, for what a flow checks beside the page.
  async call(method, route, body, token = this.host.token, host = this.host) {
    const init = { method, headers: { Authorization: `Bearer ${token}` } };
    if (body !== undefined) {
      init.headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    const r = await fetch(`${host.api}/api/v1${route}`, init);
    const text = await r.text();
    // The router's own refusals (a path segment that isn't an id) are plain text.
    const json = (r.headers.get("content-type") ?? "").includes("json");
    return { status: r.status, body: text ? (json ? JSON.parse(text) : text) : null };
  }

  check(condition, message) {
    if (!condition) this.fail(message);
  }

  fail(message) {
    (this.failures ??= []).push(message);
  }

  async close() {
    for (const w of this.watched) for (const p of w.problems) this.fail(`${w.name}: ${p}`);
    // A failed flow leaves a picture of each of its pages beside the screenshots.
    if (this.failures) {
      let i = 0;
      for (const w of this.watched) {
        const file = path.join(this.screens, `failed-${this.name.replace(/ /g, "-")}-${i++}.png`);
        await w.page.screenshot({ path: file, fullPage: true }).catch(() => {});
      }
    }
    for (const c of this.contexts) await c.close();
    for (const h of this.ownHosts) await h.stop();
  }
}

const flows = {
  ...require("./flows/program.js"),
  ...require("./flows/alerts.js"),
  ...require("./flows/overlays.js"),
  ...require("./flows/goals.js"),
  ...require("./flows/bot.js"),
  ...require("./flows/events.js"),
  ...require("./flows/settings.js"),
  ...require("./flows/api_keys.js"),
  ...require("./flows/remote_control.js"),
  ...require("./flows/studio_outputs.js"),
  ...require("./flows/scenes.js"),
  ...require("./flows/scene_collections.js"),
  ...require("./flows/scene_clipboard.js"),
  ...require("./flows/scene_program.js"),
  ...require("./flows/scene_preview_pointer.js"),
  ...require("./flows/scene_sources.js"),
  ...require("./flows/scene_transitions.js"),
  ...require("./flows/scene_arrange.js"),
  ...require("./flows/studio_library.js"),
  ...require("./flows/api_table.js"),
  ...require("./flows/first_run.js"),
  ...require("./flows/pairing.js"),
  ...require("./flows/tips.js"),
  ...require("./flows/accounts.js"),
  ...require("./flows/studio.js"),
  ...require("./flows/studio_settings.js"),
  ...require("./flows/studio_tools.js"),
  ...require("./flows/golive.js"),
  ...require("./flows/show.js"),
  ...require("./flows/obs.js"),
  ...require("./flows/clip_captions.js"),
  ...require("./flows/obs_theme.js"),
  ...require("./flows/preflight.js"),
};

async function runFlow(name, host, browser, screens, hostBinary) {
  const flow = new Flow(name, host, browser, screens, hostBinary);
  try {
    await flows[name](flow);
  } catch (e) {
    flow.fail(e.stack || String(e));
  }
  try {
    await flow.close();
  } catch (e) {
    flow.fail(`closing: ${e.message}`);
  }
  return flow.failures ?? [];
}

async function main() {
  const [hostBinary, screens, ...only] = process.argv.slice(2);
  fs.rmSync(screens, { recursive: true, force: true });
  fs.mkdirSync(screens, { recursive: true });
  // Flows that put audience events into the program queue their alerts: they
  // run after the others, so they don't hold back those flows' test alerts.
  const alerting = new Set(["home", "events"]);
  const names = only.length ? only : Object.keys(flows);
  const phases = [names.filter((n) => !alerting.has(n)), names.filter((n) => alerting.has(n))];
  const host = await startHost(hostBinary);
  const browser = await startBrowser();
  let failed = 0;
  try {
    for (const phase of phases) {
      const queue = [...phase];
      const workers = Array.from({ length: Math.min(4, queue.length) }, async () => {
        while (queue.length) {
          const name = queue.shift();
          const started = Date.now();
          const failures = await runFlow(name, host, browser, screens, hostBinary);
          if (failures.length) {
            failed++;
            console.log(`FAIL ${name}:\n  ${failures.join("\n  ")}`);
          } else {
            console.log(`ok ${name} (${Date.now() - started} ms)`);
          }
        }
      });
      await Promise.all(workers);
    }
  } finally {
    await browser.close();
    await host.stop();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL the suite: ${e.stack || e}`);
  process.exit(1);
});
