// The overlay page measured in headless Chromium, driven line by line from
// the benchmark over standard input and output:
//   "paint <page> <alert id> <unix ms>"  Chromium's first paint of an alert's title
//   "cpu <seconds>"  -> "cpu <browser %> <page %>"  of one core: all of the browser's
//                       processes, and the overlay page's main thread
//   "heap"           -> "heap <JS bytes> <DOM nodes>"  the overlay page, after a collection
//   "bare-close"     closes the bare page the figures are held against
"use strict";
const readline = require("readline");
const { chromium } = require("playwright-core");

const [url, executable, noSandbox] = process.argv.slice(2);
const say = (line) => process.stdout.write(line + "\n");

// The least a page can do: show each alert's title as it arrives.
const BARE = `<!doctype html><body style="margin:0;background:transparent"><div id="t"></div><script>
window.ws = new WebSocket(${JSON.stringify(url.replace(/^http/, "ws") + "ws")});
window.ws.onmessage = (m) => { const f = JSON.parse(m.data); if (f.type !== "alert") return;
  const d = document.createElement("div"); d.setAttribute("elementtiming", "alert-title"); d.dataset.alert = f.data.alert_id;
  d.textContent = f.data.title; document.getElementById("t").replaceChildren(d); };
</script></body>`;

async function watch(page, name) {
  page.on("console", (m) => process.stderr.write(`${name} console: ${m.text()}\n`));
  page.on("pageerror", (e) => process.stderr.write(`${name} error: ${e.message}\n`));
  await page.exposeBinding("__paint", (_, id, at) => say(`paint ${name} ${id} ${at.toFixed(3)}`));
  await page.addInitScript(() => {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.identifier !== "alert-title") continue;
        const host = e.element && (e.element.closest("[data-alert]") || e.element);
        window.__paint(host ? host.dataset.alert : "", performance.timeOrigin + (e.renderTime || e.loadTime));
      }
    }).observe({ type: "element", buffered: true });
  });
}

(async () => {
  // The bare page is a data: page reaching this computer's server.
  const args = ["--autoplay-policy=no-user-gesture-required", "--disable-gpu", "--disable-features=LocalNetworkAccessChecks"];
  if (noSandbox === "1") args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: executable, args });
  const ours = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await watch(ours, "ours");
  await ours.goto(url);
  await ours.waitForFunction(() => document.documentElement.dataset.connected === "yes");
  let bare = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await watch(bare, "bare");
  await bare.goto("data:text/html;base64," + Buffer.from(BARE).toString("base64"));
  await bare.waitForFunction(() => window.ws === undefined || true);
  const system = await browser.newBrowserCDPSession();
  const session = await ours.context().newCDPSession(ours);
  await session.send("Performance.enable");
  say("ready");

  const cpuTime = async () => (await system.send("SystemInfo.getProcessInfo")).processInfo.reduce((a, p) => a + p.cpuTime, 0);
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const [what, arg] = line.split(" ");
    if (what === "cpu") {
      const tasks = async () => (await session.send("Performance.getMetrics")).metrics.find((x) => x.name === "TaskDuration").value;
      const [before, busy] = [await cpuTime(), await tasks()];
      const t0 = Date.now();
      await new Promise((r) => setTimeout(r, Number(arg) * 1000));
      const [used, worked] = [(await cpuTime()) - before, (await tasks()) - busy];
      const secs = (Date.now() - t0) / 1000;
      say(`cpu ${((used / secs) * 100).toFixed(2)} ${((worked / secs) * 100).toFixed(2)}`);
    } else if (what === "heap") {
      await session.send("HeapProfiler.collectGarbage");
      const m = Object.fromEntries((await session.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
      say(`heap ${m.JSHeapUsedSize} ${m.Nodes}`);
    } else if (what === "bare-close" && bare) {
      await bare.close();
      bare = null;
      say("closed");
    } else if (what === "quit") {
      break;
    }
  }
  await browser.close();
})().catch((e) => {
  say(`error ${String(e.stack || e).replace(/\n/g, " ")}`);
  process.exit(1);
});
