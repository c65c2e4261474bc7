// The overlay pages in one headless Chromium, several pages side by side:
// alerts as the queue releases them (their look, picture and text, the
// acknowledgements and the gap), custom alerts in the sandbox, goals, chat,
// and a revoked overlay. Prints one line per check and "N passed, N failed".
"use strict";
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");

const opts = JSON.parse(process.argv[2]);
const base = opts.base;
const here = __dirname;
const REFERENCE = path.join(here, "reference-tip-alert.png");
const results = [];
const began = Date.now();

function check(name, ok, detail) {
  results.push({ name, ok: !!ok, detail });
  console.log(`${ok ? "ok" : "FAIL"} ${name}${ok || !detail ? "" : ": " + detail} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
}

async function api(method, route, body) {
  const r = await fetch(`${base}/api/v1${route}`, {
    method,
    headers: { authorization: `Bearer ${opts.session}`, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  if (!r.ok) throw new Error(`${method} ${route}: ${r.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function intake(event) {
  const r = await fetch(`${base}/test/intake`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(event) });
  if (r.status !== 204) throw new Error(`intake: ${r.status} ${await r.text()}`);
}

async function toOverlays(type, data, overlay) {
  const r = await fetch(`${base}/test/overlay-frame`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ type, data, overlay }) });
  if (r.status !== 204) throw new Error(`overlay frame: ${r.status} ${await r.text()}`);
}

async function queue() {
  return (await fetch(`${base}/test/queue`)).json();
}

let serial = 0;
function person(name) {
  return { platform: "twitch", id: name.toLowerCase(), login: name.toLowerCase(), display_name: name, avatar_url: null, color: null, roles: 0, badges: [], anonymous: false };
}
function liveEvent(platform, kind) {
  serial += 1;
  return { platform, channel: null, source_id: `src-${Date.now()}-${serial}`, occurred_at: 0, received_at: 0, origin: "live", kind };
}

function widget(id, kind, x, y, w, h, config) {
  return { id, kind, x, y, w, h, config: config || {} };
}

async function overlayWith(name, widgets) {
  const o = await api("POST", "/overlays", { name, preset: "blank" });
  const edited = await api("PUT", `/overlays/${o.id}`, { name, width: 1920, height: 1080, widgets });
  return { id: o.id, url: edited.url || o.url };
}

// An overlay page with its socket traffic noted, sized as a browser source.
async function open(browser, overlay, size) {
  const page = await browser.newPage({ viewport: size || { width: 1920, height: 1080 } });
  const traffic = { sockets: 0, received: [], sent: [], requests: [] };
  page.on("websocket", (ws) => {
    traffic.sockets += 1;
    ws.on("framereceived", (f) => { try { traffic.received.push({ at: Date.now(), frame: JSON.parse(f.payload) }); } catch (_) {} });
    ws.on("framesent", (f) => { try { traffic.sent.push({ at: Date.now(), frame: JSON.parse(f.payload) }); } catch (_) {} });
  });
  page.on("request", (r) => traffic.requests.push(r.url()));
  page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
  page.on("console", (m) => { if (m.type() === "error") console.log(`page console: ${m.text()}`); });
  await page.goto(overlay.url.replace(/^https?:\/\/[^/]+/, base));
  await page.waitForFunction(() => document.documentElement.dataset.connected === "yes", null, { timeout: 10000 });
  return { page, traffic };
}

async function until(what, test, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

function sentAck(traffic, id, phase) {
  return traffic.sent.find((s) => s.frame.type === "ack" && s.frame.data.alert_id === id && s.frame.data.phase === phase);
}
function alertFrames(traffic) {
  return traffic.received.filter((r) => r.frame.type === "alert");
}

// The mean difference of two PNG pictures, 0 to 255 per channel, measured in
// a blank page of its own (the overlay's policy lets it fetch nothing).
async function pictureDifference(browser, a, b) {
  const page = await browser.newPage();
  const diff = await page.evaluate(async ([a, b]) => {
    const load = async (b64) => createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height) return 255;
    const c = new OffscreenCanvas(x.width, x.height).getContext("2d");
    c.drawImage(x, 0, 0);
    const p = c.getImageData(0, 0, x.width, x.height).data;
    c.clearRect(0, 0, x.width, x.height);
    c.drawImage(y, 0, 0);
    const q = c.getImageData(0, 0, x.width, x.height).data;
    let sum = 0;
    for (let i = 0; i < p.length; i++) sum += Math.abs(p[i] - q[i]);
    return sum / p.length;
  }, [a.toString("base64"), b.toString("base64")]);
  await page.close();
  return diff;
}

async function alertsChain(browser) {
  // The tip rule shows the test picture for four seconds; the redeem rule
  // draws its own markup.
  const look = (id, title, extra) => ({ id, name: "Default", condition: null, priority: 0, weight: 1, title, body: "", image: null, sound: null,
    volume: 0, duration_ms: 1000, tts: false, layout: "stack", css: "", anim: { in: "fade", out: "fade", text: "none", in_ms: 200, out_ms: 200, text_delay_ms: 0 },
    custom_enabled: false, html: "", fields: [], field_values: {}, ...extra });
  const rule = (id, name, kind, variation) => ({ id, name, enabled: true, kinds: [kind], platforms: [], variations: [variation], interrupt: false });
  await api("PUT", "/alert-rules/tip", rule("tip", "Tips", "tip", look("tip-default", "{name} tipped {amount}!", { image: opts.picture, duration_ms: 4000 })));
  // The other kinds keep their default texts and play for one second each.
  for (const [id, name, kind, title] of [["follow", "Follows", "follow", "{name} followed!"], ["sub", "Subscriptions", "subscription", "{name} subscribed for {months_text}!"],
    ["gift", "Gifted subs", "gift_batch", "{name} gifted {count_text}!"], ["bits", "Bits and KICKs", "platform_gift", "{name} sent {value}!"],
    ["superchat", "Super Chats", "paid_message", "{name} sent {amount}!"], ["raid", "Raids", "raid", "{name} is raiding with {viewers_text}!"]]) {
    await api("PUT", `/alert-rules/${id}`, rule(id, name, kind, look(`${id}-default`, title, {})));
  }
  await api("PUT", "/alert-rules/redeem", rule("redeem", "Channel points", "reward_redemption", look("redeem-default", "{name} redeemed {reward}",
    { custom_enabled: true, duration_ms: 3000, html: '<div class="box"><b class="who">{name}</b> took <i>{reward}</i></div>', css: ".box{font:700 40px sans-serif;color:#fff}" })));

  const overlay = await overlayWith("Alerts", [widget("alerts", "alerts", 560, 80, 800, 420, { theme: "molten", rule_ids: null })]);
  // A browser source of half the canvas: the page scales with it.
  const { page, traffic } = await open(browser, overlay, { width: 960, height: 540 });

  await api("POST", "/test", { kind: "tip" });
  const shown = await until("the tip alert", () => alertFrames(traffic)[0]);
  const id = shown.frame.data.alert_id;
  const started = await until("its start report", () => sentAck(traffic, id, "started"));
  // The report travels over the page's socket: the queue takes it a moment later.
  const reached = async () => { const q = await queue(); return q.playing && q.playing.acknowledged === true ? q : null; };
  const q = await until("the start report in the queue", reached, 5000).catch(() => queue());
  check("the start report reaches the queue", q.playing && q.playing.alert.alert_id === id && q.playing.acknowledged === true, JSON.stringify(q.playing));
  await new Promise((r) => setTimeout(r, Math.max(0, started.at + 2000 - Date.now())));
  const title = await page.textContent(".alert .alert-title");
  check("the tip alert shows its text", /Asha tipped .*500/.test(title || ""), title);
  const decoded = await page.evaluate(() => { const i = document.querySelector(".alert img"); return i ? i.complete && i.naturalWidth : 0; });
  check("the tip alert shows its picture", decoded === 160, String(decoded));
  const shot = await page.screenshot({ clip: { x: 280, y: 40, width: 400, height: 210 } });
  fs.writeFileSync(path.join(opts.out || "/tmp", "overlay-tip-alert.png"), shot);
  if (!fs.existsSync(REFERENCE)) {
    fs.writeFileSync(REFERENCE, shot);
    check("the tip alert matches its reference picture", false, `no reference yet: made ${REFERENCE}; look at it and keep it`);
  } else {
    const diff = await pictureDifference(browser, shot, fs.readFileSync(REFERENCE));
    check("the tip alert matches its reference picture", diff < 6, `mean difference ${diff.toFixed(2)}`);
  }
  await until("the tip alert's end report", () => sentAck(traffic, id, "finished"), 6000);

  // Every alert kind through the API, one after the other as the queue plays them.
  const kinds = [["follow", /followed!/], ["subscription", /subscribed for/], ["gift_batch", /gifted/], ["platform_gift", /sent/],
    ["paid_message", /sent/], ["raid", /is raiding with/], ["reward_redemption", null]];
  for (const [kind] of kinds) await api("POST", "/test", { kind });
  const texts = [];
  let sandboxFetch = null;
  let sandboxDrawn = "";
  for (let k = 0; k < kinds.length; k++) {
    const f = await until(`alert ${k + 2}`, () => alertFrames(traffic)[k + 1], 15000);
    const aid = f.frame.data.alert_id;
    await until(`the start of ${kinds[k][0]}`, () => sentAck(traffic, aid, "started"));
    if (kinds[k][0] === "reward_redemption") {
      const frame = await until("the sandbox frame", () => page.frames().find((fr) => fr.url().includes("/alert-sandbox")));
      sandboxDrawn = await until("the custom alert", async () => (await frame.textContent("#qx-custom-root").catch(() => "")) || null);
      sandboxFetch = await frame.evaluate(() => fetch("/api/v1/settings").then((r) => `reached ${r.status}`, (e) => `refused: ${e.message}`));
    } else {
      texts.push([kinds[k][0], await page.textContent(".alert .alert-title").catch(() => "")]);
    }
    await until(`the end of ${kinds[k][0]}`, () => sentAck(traffic, aid, "finished"), 8000);
  }
  for (const [kind, text] of texts) check(`the ${kind} test alert shows its text`, kinds.find((x) => x[0] === kind)[1].test(text || ""), text);
  check("a custom alert draws inside the sandbox", /NovaRiver|\w+ took/.test(sandboxDrawn), sandboxDrawn);
  check("a script in the custom alert's sandbox can't reach the API", sandboxFetch && sandboxFetch.startsWith("refused"), sandboxFetch);
  check("nothing on the page asked the API", !traffic.requests.some((u) => u.includes("/api/v1")), traffic.requests.filter((u) => u.includes("/api/")).join(" "));

  // Each next alert came the gap after the page's end report, long before the deadline
  // (a queue waiting for the deadline would show seconds more); a loaded machine may add a second.
  const frames = alertFrames(traffic);
  const gaps = [];
  for (let k = 1; k < frames.length; k++) {
    const ended = sentAck(traffic, frames[k - 1].frame.data.alert_id, "finished");
    gaps.push(ended ? frames[k].at - ended.at : NaN);
  }
  check("each next alert follows its gap after the end report", gaps.every((g) => g >= 550 && g < 3000), gaps.join(", "));
  await page.close();
}


// Every widget kind and layer type on one overlay, fed by state frames, and
// an alert drawn with a design look: each shows what it was given.
async function gallery(browser) {
  const L = (id, x, y, w, h, config) => widget(id, "layer", x, y, w, h, config);
  const overlay = await overlayWith("Gallery", [
    L("fx", 0, 0, 1920, 1080, { type: "fx", preset: "snow", color: "#ffffff", background: "transparent" }),
    widget("alerts", "alerts", 560, 40, 800, 420, { rule_ids: ["gallery-only"], theme: "arcade" }),
    widget("chat", "chat", 40, 560, 420, 480, { theme: "molten" }),
    widget("events", "events", 1500, 40, 380, 320, { theme: "daylight" }),
    widget("label", "label", 40, 160, 400, 60, { source: "latest_follower", theme: "sticker", text_anim: "wave" }),
    widget("viewers", "viewers", 40, 240, 200, 60, { theme: "minimal" }),
    widget("poll", "poll", 1500, 400, 380, 240, {}),
    widget("giveaway", "giveaway", 1500, 660, 380, 160, {}),
    widget("credits", "end_credits", 1040, 560, 420, 480, { title: "Thanks!", speed: 300 }),
    widget("wall", "emote_wall", 480, 560, 520, 480, {}),
    widget("highlight", "chat_highlight", 1500, 860, 380, 160, {}),
    widget("counter", "counter", 40, 320, 240, 120, { look: "big_number", goal: 2000 }),
    L("picture", 300, 240, 120, 120, { type: "image", media: opts.picture, fit: "contain" }),
    L("countdown", 40, 460, 300, 60, { type: "text", text: "Starting in", countdown: 300, size: 32, color: "#ffffff" }),
    L("shape", 1040, 460, 200, 80, { type: "shape", shape: "rect", fill: "#ff5a36", fill2: "#7a3cff", radius: 12 }),
    L("frame", 1260, 460, 200, 80, { type: "frame", style: "corners", color: "#00e5ff", label: "CAM" }),
    L("brand", 1780, 1040, 130, 30, { type: "brand", variant: "badge" }),
    L("music", 480, 480, 520, 60, { type: "music", look: "wave" }),
    L("sound", 0, 0, 10, 10, { type: "sound", loop: "pad", volume: 0.01 }),
  ]);
  const { page } = await open(browser, overlay);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await toOverlays("state", {
    labels: { label: "Latest: Ana" }, label_trains: {}, viewers: { twitch: 12, youtube: 30 },
    poll: { id: "p", question: "Best map?", options: [{ text: "Dunes", votes: 3 }, { text: "Forge", votes: 1 }], total: 4, started_at: 0, ends_at: null, closed: false, leaders: [0] },
    giveaway: { id: "g", prize: "A keyboard", keyword: "!win", open: true, entries: 17, winner: null },
    chat_highlight: { id: "h", event_id: "e", source_id: "m", platform: "twitch", actor: person("Rosa"), content: { text: "pinned words", fragments: [] }, is_action: false, pinned_at: 0, expires_at: null },
    channel_totals: { twitch: { followers: { value: 1234, status: "ok", reason: null, rounded: false, since_connected: false, updated_at: null } } },
    credits: { started_at: 0, followers: [{ name: "Ana", platform: "twitch" }], subs: [], gifters: [], tippers: [], raiders: [], mods: [] },
  });
  await toOverlays("music", { playing: true, level: 0.5, title: "Night Song", artist: "The Band" });
  await until("the state to show", async () => (await page.textContent('[data-widget="label"]')) === "Latest: Ana");
  const text = async (id) => (await page.textContent(`[data-widget="${id}"]`)) || "";
  const shown = {
    viewers: /42/.test(await text("viewers")),
    poll: /Best map\?.*Dunes.*75%/.test(await text("poll")),
    giveaway: /A keyboard.*!win.*17 entries/.test(await text("giveaway")),
    highlight: /Rosa.*pinned words/.test(await text("highlight")),
    counter: /1,?234/.test(await text("counter")),
    credits: /Thanks!.*Ana/.test(await text("credits")),
    music: /Night Song · The Band/.test(await text("music")),
    countdown: /Starting in 0[45]:\d\d/.test(await text("countdown")),
    picture: await page.evaluate(() => { const i = document.querySelector('[data-widget="picture"] img'); return !!i && i.complete && i.naturalWidth === 160; }),
    layers: (await page.locator(".layer").count()) === 8,
  };
  check("every widget kind and layer shows its state", Object.values(shown).every(Boolean), JSON.stringify(shown));

  // An alert with a design look: neon frame, emblem, highlighted name, particles.
  const alert = {
    alert_id: "design-1", event_id: "e1", rule_id: "gallery-only", variation_id: "v", kind: "follow", platform: "twitch",
    title: "Ana followed!", body: "", image: null, sound: null, volume: 0, duration_ms: 3000, layout: "design", css: "", tts_text: null, tts_audio: null, test: true,
    design: {
      design_id: "d", variation_id: "v", event_key: "follow", branded: false, intensity: 1.5,
      title_parts: [{ text: "Ana", hl: true }, { text: " followed!", hl: false }], body_parts: [],
      look: {
        frame: "neon", layout: "above", media: { kind: "emblem", ref: null }, media_size: 96, offsets: { text_x: 0, text_y: 0, media_x: 0, media_y: 0 },
        title: "{name} followed!", body: "", font: { family: "Bebas Neue", source: "bundled", size: 64, weight: 400, uppercase: true, italic: false, letter_spacing: 0.05 },
        colors: { text: "#ffffff", highlight: "#ffd54a", plate: "#120628", accent: "#00e5ff", outline: "#000000" }, plate: false, shadow: "glow", outline: 0,
        anim: { in: "pop", out: "fade", text: "wave", in_ms: 300, out_ms: 300, text_delay_ms: 0 },
        motion: { idle: "float", particles: "auto", colors: "brand", custom_color: "#ff5aa5", bounce: 45, speed: 100, stagger: 34, shake: true, flash: true, vignette: true, zoom_punch: true,
          by_amount: true, position: "mc", direction: "auto", impact_sounds: false, beat: false, bpm: 120, recipe: null },
        sound: { ref: null, builtin: "none", volume: 0 }, duration_ms: 3000, tts: { enabled: false, min_amount: 0 }, brand: "corner", css: "",
      },
    },
  };
  await toOverlays("alert", alert, overlay.id);
  await until("the design alert", async () => (await page.locator('.alert[data-alert="design-1"]').count()) === 1);
  await new Promise((r) => setTimeout(r, 1200));
  const look = await page.evaluate(() => {
    const a = document.querySelector('.alert[data-alert="design-1"]');
    const hl = a.querySelector(".alert-title .hl");
    return { neon: a.classList.contains("frame-neon"), emblem: !!a.querySelector(".alert-emblem"), hl: hl && getComputedStyle(hl).color,
      text: a.querySelector(".alert-title").textContent, particles: a.querySelectorAll(".particle").length, font: getComputedStyle(a.querySelector(".alert-title")).fontFamily };
  });
  fs.writeFileSync(path.join(opts.out || "/tmp", "overlay-gallery.png"), await page.screenshot());
  check("an alert drawn with a design look shows its frame, emblem, highlight and particles",
    look.neon && look.emblem && look.hl === "rgb(255, 213, 74)" && look.text === "Ana followed!" && look.particles >= 28 && /Bebas Neue/.test(look.font), JSON.stringify(look));
  check("the gallery ran without a page error", errors.length === 0, errors.join(" | "));
  await page.close();
}

async function goalMoves(browser) {
  const goal = await api("POST", "/goals", { title: "Road to ten", kind: "tips", target: 10, currency: "USD", starts_at: 0 });
  const overlay = await overlayWith("Goal", [widget("goal", "goal", 40, 40, 640, 96, { goal_id: goal.id, theme: "daylight" }),
    widget("events", "events", 1500, 40, 380, 320, {})]);
  const { page } = await open(browser, overlay);
  const before = await page.textContent(".goal-figures");
  await intake(liveEvent("tips", { type: "tip", actor: person("Chandra"), money: { minor: 500, currency: "USD" }, message: null, provider: "razorpay", payment_ref: "p1", status: "captured" }));
  const after = await until("the goal to move", async () => {
    const t = await page.textContent(".goal-figures");
    return t !== before ? t : null;
  });
  const width = await page.evaluate(() => document.querySelector(".goal-fill").style.width);
  check("a goal moves when a tip arrives", /5\.00/.test(after) && parseFloat(width) === 50, `${before} -> ${after}, ${width}`);
  const listed = await until("the tip in the event list", async () => (await page.textContent(".event-items")) || null);
  check("the event list shows the tip", /Chandra tipped \$5\.00/.test(listed), listed);
  await page.close();
}

async function chatShows(browser) {
  const overlay = await overlayWith("Chat", [widget("chat", "chat", 40, 40, 520, 600, { max_messages: 30, theme: "minimal" })]);
  const { page } = await open(browser, overlay);
  const first = liveEvent("twitch", { type: "chat_message", actor: person("Lina"), content: { text: "hello from chat", fragments: [] }, reply_to: null, is_action: false });
  await intake(first);
  await intake(liveEvent("twitch", { type: "chat_message", actor: person("Omar"), content: { text: "second line", fragments: [] }, reply_to: null, is_action: false }));
  await until("the chat lines", async () => (await page.locator(".chat-line").count()) === 2);
  const lines = await page.locator(".chat-line").allTextContents();
  check("the chat box shows chat from the intake", /Lina.*hello from chat/.test(lines[0]) && /Omar.*second line/.test(lines[1]), lines.join(" | "));
  await intake(liveEvent("twitch", { type: "message_deleted", message_id: first.source_id }));
  await until("the deleted line to go", async () => (await page.locator(".chat-line").count()) === 1);
  check("a message deleted on its platform leaves the chat box", true);
  await page.close();
}

async function revokedStops(browser) {
  const overlay = await overlayWith("Gone", [widget("alerts", "alerts", 0, 0, 800, 400, {}), widget("viewers", "viewers", 0, 500, 300, 80, {})]);
  const { page, traffic } = await open(browser, overlay);
  const before = await page.locator(".widget").count();
  await api("DELETE", `/overlays/${overlay.id}`);
  await page.waitForFunction(() => document.documentElement.dataset.connected === "revoked", null, { timeout: 5000 });
  const left = await page.evaluate(() => document.getElementById("overlay-root").childElementCount);
  await new Promise((r) => setTimeout(r, 1500));  // past the first reconnect delay
  check("a revoked overlay shows nothing and stops", before === 2 && left === 0 && traffic.sockets === 1, `widgets ${before}, left ${left}, sockets ${traffic.sockets}`);
  await page.close();
}

(async () => {
  const args = ["--autoplay-policy=no-user-gesture-required", "--disable-gpu", "--font-render-hinting=none"];
  if (opts.noSandbox) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: opts.chromium, args });
  const guard = (name, f) => f().catch((e) => check(name, false, e.stack || String(e)));
  try {
    await Promise.all([guard("alerts", () => alertsChain(browser)), guard("chat", () => chatShows(browser)), guard("revoked", () => revokedStops(browser)), guard("gallery", () => gallery(browser))]);
    // Its tip raises an alert of its own: after the alert checks.
    await guard("goal", () => goalMoves(browser));
  } finally {
    await browser.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL setup: ${e.stack || e}`);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
