// Benchmarks only: the web interface in headless Chromium over the program on
// a fresh data folder. Prints one JSON object:
// - the home page's load to its first complete render (its data drawn), the
//   median of 10 in a fresh browser context each (cold) and of 10 reloads in
//   one context (warm), with the bytes the cold load transferred;
// - the baseline beside it: the same home page, drawn, saved as one static
//   document and loaded the same way;
// - the event log page during a burst of 1,000 events: the events it drew
//   per second from the live socket, against the events per second a bare
//   WebSocket client of the socket received in the same burst (the socket
//   drops what a slow reader can't take, and says how many: both count), and
//   whether the page then shows the newest event of the log, and how long
//   after the bare client's last frame.
//
//   node bench.js <page host program>
"use strict";

const WebSocket = require("ws");
const { startHost, startBrowser, initScript } = require("./harness.js");

const runs = 10;
const burst = 1000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function newPage(browser, host) {
  const context = await browser.newContext({ viewport: { width: 1240, height: 800 } });
  await context.addInitScript(initScript(host.api, host.token, false));
  const page = await context.newPage();
  return { context, page };
}

// Navigation start to the page's ready mark, in milliseconds.
async function loadHome(page, host) {
  await page.goto(`${host.api}/app/#/home`);
  await page.waitForSelector('body[data-ready="home"]');
  return page.evaluate(() => performance.getEntriesByName("corvalith:ready:home")[0].startTime);
}

async function homeFigures(browser, host) {
  const cold = [];
  let bytes = 0;
  for (let i = 0; i < runs; i++) {
    const { context, page } = await newPage(browser, host);
    const responses = [];
    page.on("response", (r) => responses.push(r));
    cold.push(await loadHome(page, host));
    if (i === 0) {
      for (const r of responses) {
        const sizes = await r.request().sizes();
        bytes += sizes.responseBodySize + sizes.responseHeadersSize;
      }
    }
    await context.close();
  }
  const { context, page } = await newPage(browser, host);
  await loadHome(page, host);
  const warm = [];
  for (let i = 0; i < runs; i++) {
    await page.reload();
    await page.waitForSelector('body[data-ready="home"]');
    warm.push(await page.evaluate(() => performance.getEntriesByName("corvalith:ready:home")[0].startTime));
  }
  // The baseline: the drawn page as one static document with the same stylesheet.
  const drawn = await page.evaluate(() => {
    const copy = document.documentElement.cloneNode(true);
    for (const s of copy.querySelectorAll("script, link[rel=modulepreload]")) s.remove();
    return `<!doctype html>${copy.outerHTML}`;
  });
  await context.close();
  const staticCold = [];
  const staticWarm = [];
  const address = `${host.api}/app/static-home.html`;
  const serve = (route) => route.fulfill({ status: 200, contentType: "text/html", body: drawn });
  const loadStatic = async (page) => {
    await page.goto(address, { waitUntil: "load" });
    return page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd);
  };
  for (let i = 0; i < runs; i++) {
    const c = await browser.newContext({ viewport: { width: 1240, height: 800 } });
    await c.route(address, serve);
    staticCold.push(await loadStatic(await c.newPage()));
    await c.close();
  }
  {
    const c = await browser.newContext({ viewport: { width: 1240, height: 800 } });
    await c.route(address, serve);
    const p = await c.newPage();
    await loadStatic(p);
    for (let i = 0; i < runs; i++) staticWarm.push(await loadStatic(p));
    await c.close();
  }
  return {
    home_cold_ms: median(cold), home_warm_ms: median(warm), home_cold_bytes: bytes,
    static_cold_ms: median(staticCold), static_warm_ms: median(staticWarm),
  };
}

// Waits until `test` holds, polling; false after `ms`.
async function until(test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return true;
    await new Promise((r) => setTimeout(r, 20));
  }
  return false;
}

async function burstFigures(browser, host) {
  const { context, page } = await newPage(browser, host);
  await page.goto(`${host.api}/app/#/events`);
  await page.waitForSelector('body[data-ready="events"]');
  // The page notes, on its own clock, each time it draws new events from the socket.
  await page.evaluate(() => {
    const counter = document.querySelector("[data-shown]");
    window.__burst = { first: null, last: null, shown: 0 };
    new MutationObserver(() => {
      const b = window.__burst;
      b.shown = Number(counter.dataset.shown);
      if (b.shown > 0 && b.first === null) b.first = Date.now();
      b.last = Date.now();
    }).observe(counter, { attributes: true });
  });

  const bare = { first: null, last: null, count: 0, missed: 0 };
  const ws = new WebSocket(`${host.api.replace(/^http/, "ws")}/api/v1/live?session=${host.token}`, { headers: { Origin: host.api } });
  await new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
  });
  ws.on("message", (m) => {
    const frame = JSON.parse(String(m));
    if (frame.type === "resync") bare.missed += frame.data.missed;
    if (frame.type !== "event") return;
    bare.count++;
    bare.first ??= Date.now();
    bare.last = Date.now();
  });
  await host.command(`events ${burst}`);
  // The burst is over when the bare client has heard nothing for half a second.
  await until(() => bare.last !== null && Date.now() - bare.last > 500, 60000);
  const newest = (await (await fetch(`${host.api}/api/v1/events?limit=1`, {
    headers: { Authorization: `Bearer ${host.token}` },
  })).json()).events[0].id;
  // The page has kept up once its first row is the newest event of the log.
  const caughtUp = await until(() => page.evaluate((id) => document.querySelector("#log tbody tr")?.dataset.event === id, newest), 20000);
  const caughtAt = Date.now();
  const drawn = await page.evaluate(() => window.__burst);
  ws.close();
  await context.close();
  const seconds = (a, b) => Math.max(1, b - a) / 1000;
  return {
    page_events_shown: drawn.shown,
    page_events_per_s: drawn.shown / seconds(drawn.first, drawn.last),
    socket_events: bare.count,
    socket_events_missed: bare.missed,
    socket_events_per_s: bare.count / seconds(bare.first, bare.last),
    page_caught_up: caughtUp,
    page_catch_up_ms: caughtUp ? Math.max(0, Math.min(caughtAt, drawn.last) - bare.last) : null,
  };
}

async function main() {
  const host = await startHost(process.argv[2]);
  const browser = await startBrowser();
  try {
    const home = await homeFigures(browser, host);
    const events = await burstFigures(browser, host);
    console.log(JSON.stringify({ ...home, ...events }));
  } finally {
    await browser.close();
    await host.stop();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
