// Go live: a server of your own refused until its key is right, added, tested
// against an address nothing answers on, switched off in the saved list, and
// removed, and asked about before its switch goes while live; its qualities listed with the recommended one and the encodes
// shown beside the budget, and an SRT server's single choice with its reason; a typed address tested without saving it; the local server's keys
// shown when asked for; a paused server offered a Resume, which the program
// refuses while nothing holds it; a row whose live quality switch is under way
// says so and holds its controls; the vertical picture shown coming in beside
// the main one with both pictures' sizes and a row's note on its key; the
// upload checked against a local speed test and kept for the page opened again. An OBS of its
// own (a small obs-websocket server found through OBS's settings file) is sent
// here and put back, with its Aitum Vertical stream, and refused while it
// streams; its Aitum Multistream output listed and the user's word on it kept. The vertical picture switched to the cut on a program without
// FFmpeg, which says so, and the cut's settings refused past a limit and saved.
// The advanced settings refused beside the setting a refusal names and saved whole.
"use strict";

const fs = require("node:fs");
const http = require("http");
const os = require("node:os");
const path = require("node:path");
const { isDeepStrictEqual } = require("node:util");
const { fakeObsSocket } = require("../fake_obs_socket.js");

// A speed test on this computer: every POST to /__up is read to its end and answered 200.
async function speedTestSink() {
  const server = http.createServer((req, res) => {
    req.resume();
    req.on("end", () => {
      res.writeHead(req.method === "POST" && req.url === "/__up" ? 200 : 404);
      res.end();
    });
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return server;
}

// An OBS whose stream service and Aitum Vertical output the requests change.
function fakeObs() {
  const own = { service: "Twitch", server: "auto", key: "own-twitch-key", nested: { a: [1, { b: 2 }] } };
  const state = { kind: "rtmp_common", settings: own, streaming: false,
    vertical: { server: "rtmp://live.twitch.tv/app", key: "own-vertical-key" } };
  const vendor = (d) => {
    if (d.vendorName === "aitum-multistream" && d.requestType === "get_outputs") {
      return { vendorName: d.vendorName, requestType: d.requestType, responseData: { outputs: [{ name: "Second Twitch" }] } };
    }
    if (d.vendorName !== "aitum-vertical-canvas") return undefined;
    const data = d.requestData ?? {};
    if (d.requestType === "update_stream_server") state.vertical.server = data.stream_server;
    if (d.requestType === "update_stream_key") state.vertical.key = data.stream_key;
    return { vendorName: d.vendorName, requestType: d.requestType, responseData: { success: true, streaming: false } };
  };
  const answers = {
    GetVersion: () => ({ obsVersion: "30.2.0", obsWebSocketVersion: "5.5.0" }),
    GetCurrentProgramScene: () => ({ currentProgramSceneName: "Live" }),
    GetStreamServiceSettings: () => ({ streamServiceType: state.kind, streamServiceSettings: state.settings }),
    SetStreamServiceSettings: (d) => {
      state.kind = d.streamServiceType;
      state.settings = d.streamServiceSettings;
      return {};
    },
    GetStreamStatus: () => ({ outputActive: state.streaming, outputReconnecting: false }),
    GetProfileList: () => ({ currentProfileName: "Main", profiles: ["Main"] }),
    GetOutputList: () => ({ outputs: [] }),
    GetVideoSettings: () => ({ baseWidth: 1920, baseHeight: 1080, outputWidth: 1280, outputHeight: 720, fpsNumerator: 30,
      fpsDenominator: 1 }),
    // A 1×1 JPEG is enough for the page to show.
    GetSourceScreenshot: () => ({ imageData: "data:image/jpg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAP//////////////////"
      + "////////////////////////////////////////////////////////////////////wAALCAABAAEBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAA"
      + "Cf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AN//Z" }),
    CallVendorRequest: vendor,
  };
  const server = fakeObsSocket((requestType, requestData) => {
    const answer = answers[requestType] ? answers[requestType](requestData) : undefined;
    return answer ? { code: 100, data: answer } : undefined;
  });
  return { server, state, own, port: () => server.address().port };
}

module.exports = {
  async "go live obs"(t) {
    const obs = fakeObs();
    await new Promise((resolve) => obs.server.once("listening", resolve));
    const config = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-golive-obs-"));
    const plugins = path.join(config, "obs-studio", "plugin_config");
    fs.mkdirSync(path.join(plugins, "obs-websocket"), { recursive: true });
    fs.writeFileSync(path.join(plugins, "obs-websocket", "config.json"),
      JSON.stringify({ server_enabled: true, server_port: obs.port(), auth_required: false }));
    fs.mkdirSync(path.join(plugins, "vertical-canvas"), { recursive: true });
    fs.writeFileSync(path.join(plugins, "vertical-canvas", "config.json"), JSON.stringify({ canvas: [{
      stream_outputs: [{ stream_server: obs.state.vertical.server, stream_key: obs.state.vertical.key }] }] }));
    try {
      const host = await t.ownHost({ XDG_CONFIG_HOME: config });
      const page = await t.open("golive", { host });
      page.watched.allow(/^POST \/api\/v1\/golive\/obs\/(setup|restore)$/, 422);
      await t.ready(page, "golive");
      const card = page.locator("#obs-setup");
      const line = card.getByRole("status", { name: "OBS" });
      await line.getByText("Connected").waitFor();
      await line.getByText("Streams elsewhere").waitFor();
      // Aitum Multistream's output is listed, and the word that it streams from OBS itself is kept.
      await card.getByRole("list", { name: "Aitum Multistream outputs" }).getByText("Second Twitch").waitFor();
      const know = card.getByLabel("I know OBS streams these outputs itself, beside what Corvalith sends on");
      t.check(!(await know.isChecked()), "nobody has said so yet");
      await Promise.all([
        page.waitForResponse((r) => r.url().endsWith("/api/v1/golive/aitum") && r.status() === 200), know.click()]);
      await page.reload();
      await t.ready(page, "golive");
      await card.getByRole("list", { name: "Aitum Multistream outputs" }).waitFor();
      t.check(await know.isChecked(), "the word is kept");

      await card.getByRole("button", { name: "Send OBS here" }).click();
      await card.getByText("OBS now streams here.").waitFor();
      await line.getByText("Streams here").waitFor();
      await line.getByText("Before: Twitch").waitFor();
      t.check(obs.state.kind === "rtmp_custom" && /^rtmp:\/\/127\.0\.0\.1:\d+\/live$/.test(obs.state.settings.server),
        `OBS streams to the local ingest: ${JSON.stringify(obs.state.settings.server)}`);
      t.check(!(await page.content()).includes(obs.state.settings.key), "the ingest key isn't shown");

      const vertical = card.getByRole("group", { name: "Aitum Vertical" });
      await vertical.getByRole("button", { name: "Send the vertical here" }).click();
      await vertical.getByText("Aitum Vertical now streams here.").waitFor();
      await vertical.getByText("Before: live.twitch.tv").waitFor();
      t.check(obs.state.vertical.server === obs.state.settings.server && obs.state.vertical.key === `${obs.state.settings.key}v`,
        "the vertical output streams to the ingest with the vertical key");
      await t.look(page, "golive-obs");
      await vertical.getByRole("button", { name: "Put the vertical back" }).click();
      await vertical.getByText("Aitum Vertical's own setting is back.").waitFor();
      t.check(obs.state.vertical.server === "rtmp://live.twitch.tv/app" && obs.state.vertical.key === "own-vertical-key",
        "the vertical output is the user's own again");

      obs.state.streaming = true;
      await card.getByRole("button", { name: "Put OBS back" }).click();
      await card.locator(".error", { hasText: "OBS is streaming right now." }).waitFor();
      obs.state.streaming = false;
      await card.getByRole("button", { name: "Put OBS back" }).click();
      await card.getByText("OBS's own setting is back.").waitFor();
      t.check(obs.state.kind === "rtmp_common" && isDeepStrictEqual(obs.state.settings, obs.own),
        `OBS has its own service back: ${JSON.stringify(obs.state.settings)}`);
      await card.getByRole("button", { name: "Put OBS back" }).click();
      await card.locator(".error", { hasText: "There's no earlier OBS setting to put back." }).waitFor();

      // Without the built-in Studio the still is OBS's, at OBS's output size.
      const picture = page.locator("#program-picture");
      await picture.getByRole("button", { name: "Show the program picture" }).click();
      await picture.getByRole("img", { name: "The program picture" }).waitFor();
      await picture.getByText("1280×720 pixels").waitFor();
    } finally {
      obs.server.close();
      fs.rmSync(config, { recursive: true, force: true });
    }
  },

  async "go live"(t) {
    const page = await t.open("golive");
    page.watched.allow(/^POST \/api\/v1\/golive\/destinations$/, 400);
    page.watched.allow(/^POST \/api\/v1\/golive\/test$/, 400);
    page.watched.allow(/^POST \/api\/v1\/golive\/resume\//, 422);
    await t.ready(page, "golive");

    const form = page.getByRole("form", { name: "Add a server" });
    await form.getByLabel("Name").fill("Backup server");
    await form.getByLabel("Server address").fill("rtmp://127.0.0.1:1/live");
    await form.getByRole("button", { name: "Add the server" }).click();
    await form.locator(".field", { has: page.getByLabel("Stream key") })
      .locator(".error", { hasText: "key: the stream key the server gave you, without spaces." }).waitFor();
    await form.getByLabel("Stream key").fill("flow-secret-key");
    await form.getByRole("button", { name: "Add the server" }).click();

    const row = page.locator("#destinations li", { hasText: "Backup server" });
    await row.waitFor();
    t.check(!(await page.content()).includes("flow-secret-key"), "the stream key is not shown once saved");
    await row.getByRole("button", { name: "Test Backup server" }).click();
    await row.getByRole("status").getByText("No").waitFor();

    // Its qualities: the same as main first and recommended, then the ladder.
    await row.getByRole("button", { name: "Show the qualities of Backup server" }).click();
    const menu = row.getByRole("list", { name: "Qualities Backup server can take" });
    const first = menu.getByRole("listitem").first();
    await first.getByText("Same as main (1080p30 · 6 Mbps)").waitFor();
    await first.getByText("Recommended").waitFor();
    await menu.getByText("720p30 · 3 Mbps").waitFor();
    t.check(await menu.getByText("Not now:").count() === 0, "nothing streams: every quality can be picked");
    await row.getByText("A quality of its own: up to 1920×1080, 500 to 60000 kb/s, 30, 15 fps, H.264; recommended "
      + "1920×1080 at 30 fps, 6000 kb/s.").waitFor();
    await row.getByText(/^Gets 1920×1080 at 30 fps, 6000 kb\/s H\.264\. Set to Same as main/).waitFor();
    const encodes = page.locator("#encodes");
    await encodes.getByText("1920×1080 at 30 fps, 6000 kb/s H.264, sound 160 kb/s").waitFor();
    await encodes.getByText("megapixels a second").waitFor();

    // A quality of its own picked from the list, then the main stream's again.
    await menu.getByRole("button", { name: "Use 720p30 · 3 Mbps for Backup server" }).click();
    await row.getByText(/^Gets 1280×720 at 30 fps, 3000 kb\/s H\.264\. Set to 720p30 · 3 Mbps\./).waitFor();
    await menu.getByRole("button", { name: /^Use Same as main .* for Backup server$/ }).click();
    await row.getByText(/Set to Same as main/).waitFor();
    await row.getByRole("button", { name: "Send the lighter stream to Backup server" }).click();
    await row.getByText(/^Gets 1280×720 at 30 fps, 3000 kb\/s H\.264\./).waitFor();
    await menu.getByRole("button", { name: /^Use Same as main .* for Backup server$/ }).click();
    await row.getByText(/Set to Same as main/).waitFor();

    // An SRT server takes the full stream: one choice, and the reason why.
    await form.getByLabel("Name").fill("Relay");
    await form.getByLabel("Server address").fill("srt://127.0.0.1:9000");
    await form.getByRole("button", { name: "Add the server" }).click();
    // Rows by their own name: each row's qualities name the servers it shares an encode with.
    const relay = page.locator("#destinations li:has(> .row)")
      .filter({ has: page.locator(".row > strong", { hasText: /^Relay$/ }) });
    await relay.getByText("SRT, RIST and WebRTC servers get the full stream from the Studio.").waitFor();
    await relay.getByRole("button", { name: "Show the qualities of Relay" }).click();
    const relayMenu = relay.getByRole("list", { name: "Qualities Relay can take" });
    await relayMenu.getByText("Same as main (1080p30 · 6 Mbps)").waitFor();
    t.check(await relayMenu.getByRole("listitem").count() === 1, "an SRT server has only the same as main");
    t.check(await relay.getByText("A quality of its own").count() === 0, "and no quality of its own");
    await relay.getByRole("button", { name: "Remove Relay" }).click();
    await relay.getByRole("button", { name: "Remove", exact: true }).click();
    await relay.waitFor({ state: "detached" });

    const test = page.getByRole("form", { name: "Test a server" });
    await test.getByRole("button", { name: "Test it" }).click();
    await test.locator(".error", { hasText: "url: an address up to 2048 letters; key: up to 512." }).waitFor();

    const protection = page.getByLabel("Upload protection");
    const wasOn = await protection.isChecked();
    await protection.click();
    for (const until = Date.now() + 60000; (await protection.isChecked()) === wasOn && Date.now() < until;) {
      await page.waitForTimeout(50);
    }
    t.check((await protection.isChecked()) !== wasOn, "upload protection shows as saved after the switch");
    const send = row.getByLabel("Send to Backup server");
    t.check(await send.isChecked(), "a server added while nothing streams sends");
    // The box shows the saved list, so it changes only once the save has answered.
    await send.click();
    for (const until = Date.now() + 60000; (await send.isChecked()) && Date.now() < until;) await page.waitForTimeout(50);
    t.check(!(await send.isChecked()), "the saved list shows the server switched off");
    t.check(await row.getByRole("button", { name: "Resume Backup server" }).count() === 0,
      "a server nothing holds offers no Resume");

    // Upload protection pauses only during a stream: the view is shown as it
    // would be then, and the Resume goes to the real program.
    await page.route("**/api/v1/golive", async (route) => {
      const real = await route.fetch();
      const view = await real.json();
      for (const d of view.destinations) {
        if (d.name === "Backup server") {
          d.health = { state: "paused", until_ms: Date.now() + 60000, reason: "upload protection", since_ms: Date.now(), kbps: 0 };
        }
      }
      await route.fulfill({ response: real, json: view });
    });
    await send.click();
    const resume = row.getByRole("button", { name: "Resume Backup server" });
    await resume.waitFor();
    await resume.click();
    await row.locator(".error", { hasText: "That platform isn't paused." }).waitFor();
    await page.unroute("**/api/v1/golive");

    // A live quality switch under way (shown as a stream would have it): the row
    // says so and its controls wait until the switch has ended.
    await page.route("**/api/v1/golive", async (route) => {
      const real = await route.fetch();
      const view = await real.json();
      for (const d of view.destinations) if (d.name === "Backup server") d.switching_quality = true;
      await route.fulfill({ response: real, json: view });
    });
    await protection.click();
    const switchLine = row.getByRole("status", { name: "Quality switch of Backup server" });
    await switchLine.getByText("Switching quality").waitFor();
    t.check(await send.isDisabled(), "the send switch waits for the quality switch");
    t.check(await menu.getByRole("button", { name: "Use 720p30 · 3 Mbps for Backup server" }).isDisabled(),
      "another quality waits for the switch");
    t.check(await row.getByRole("button", { name: "Remove Backup server" }).isDisabled(), "so does the removal");
    await page.unroute("**/api/v1/golive");
    await protection.click();
    await switchLine.waitFor({ state: "detached" });
    t.check(!(await send.isDisabled()), "the controls come back once the switch has ended");

    // The Studio's stream with its vertical picture coming into the local server
    // (shown as a stream would have it): the status line says both come in.
    const vertical = page.getByText("The vertical picture is coming in too");
    t.check(await vertical.count() === 0,
      "no vertical picture is claimed while nothing comes in");
    await page.route("**/api/v1/golive", async (route) => {
      const real = await route.fetch();
      const view = await real.json();
      view.live = true;
      view.vertical_live = true;
      view.stats = { ...view.stats, kbps: 5800, width: 1920, height: 1080, fps: 30 };
      view.vertical_stats = { ...view.vertical_stats, width: 1080, height: 1920, fps: 30 };
      for (const d of view.destinations) {
        if (d.name !== "Backup server") continue;
        d.key_note = "A key shared with the vertical stream.";
        d.standby_for = "Twitch";
        d.issues = [{ code: "keyint", summary: "Keyframes too far apart",
          detail: "Backup server wants a keyframe every 2 s; this stream has one every 3 s. Set the keyframe interval to 2 s." }];
        d.rules = [d.issues[0].detail];
      }
      await route.fulfill({ response: real, json: view });
    });
    await protection.click();
    await vertical.waitFor();
    await row.getByLabel("Platform rules Backup server breaks").getByText("Keyframes too far apart").waitFor();
    await row.getByText("Standby backup for Twitch: it goes live only when Twitch fails.").waitFor();
    const coming = page.getByRole("status").filter({ hasText: "A stream is coming in" });
    await coming.getByText(/5800 kb\/s 1920×1080 at 30 fps/).waitFor();
    await coming.getByText(/1080×1920 at 30 fps/).waitFor();
    await row.getByLabel("Stream key of Backup server").getByText("A key shared with the vertical stream.").waitFor();
    await page.unroute("**/api/v1/golive");
    await protection.click();
    await vertical.waitFor({ state: "detached" });
    await t.look(page, "golive");

    // While a stream is live the program may ask before a switch (shown as a
    // stream would have it): the question is confirmed and the list sent again
    // with its flag, and a destination that can't join says why and stays off.
    page.watched.allow(/^PUT \/api\/v1\/golive\/destinations$/, 409);
    page.watched.allow(/^PUT \/api\/v1\/golive\/destinations$/, 422);
    const sent = [];
    let live = "last";
    await page.route("**/api/v1/golive/destinations", async (route) => {
      const request = route.request();
      if (request.method() !== "PUT") return route.continue();
      const body = request.postDataJSON();
      sent.push(body);
      const refuse = (status, code, message, hint) => route.fulfill({ status, json: { error: { code, message, hint } } });
      if (live === "last" && !body.confirm_last) {
        return refuse(409, "golive_last_destination",
          "That's the last destination: nothing will be sent to a platform any more.",
          "The stream and the recording keep going. Confirm to stop sending.");
      }
      if (live === "encode") {
        return refuse(422, "golive_needs_new_encode", "Backup server uses a custom quality (720p30), which can't start "
          + "a separate encode while streaming from OBS.", "Stop and start the stream again with it ticked.");
      }
      if (live === "upload" && !body.confirm_upload) {
        return refuse(409, "golive_upload_exceeded", "Your upload is 8 Mbps: 2 of 2 streams need 12.3 Mbps.",
          "Confirm to add it anyway, or lower the bitrate first.");
      }
      return route.continue();
    });
    const question = row.getByRole("group", { name: "Confirm the change of Backup server" });
    await send.click();
    await question.getByText("That's the last destination: nothing will be sent to a platform any more.").waitFor();
    await question.getByText("The stream and the recording keep going. Confirm to stop sending.").waitFor();
    t.check(await send.isChecked(), "nothing changes before the answer");
    await question.getByRole("button", { name: "Confirm" }).click();
    for (const until = Date.now() + 60000; (await send.isChecked()) && Date.now() < until;) await page.waitForTimeout(50);
    t.check(!(await send.isChecked()), "the confirmed switch-off is saved");
    t.check(sent.length === 2 && sent[1].confirm_last === true && sent[1].destinations.every((x) => !x.enabled),
      `the same list went again with confirm_last: ${JSON.stringify(sent)}`);

    live = "encode";
    await send.click();
    await row.locator(".error", { hasText: "can't start a separate encode while streaming from OBS." }).waitFor();
    await row.locator(".error .hint", { hasText: "Stop and start the stream again with it ticked." }).waitFor();
    t.check(await question.count() === 0, "a refusal that can't be confirmed asks nothing");

    live = "upload";
    await send.click();
    await question.getByText("Your upload is 8 Mbps: 2 of 2 streams need 12.3 Mbps.").waitFor();
    await t.look(page, "golive-confirm");
    await question.getByRole("button", { name: "Confirm" }).click();
    for (const until = Date.now() + 60000; !(await send.isChecked()) && Date.now() < until;) await page.waitForTimeout(50);
    t.check(await send.isChecked(), "the server sends once the upload is confirmed");
    t.check(sent.at(-1).confirm_upload === true, "sent again with confirm_upload");
    await page.unroute("**/api/v1/golive/destinations");

    const ingest = page.locator("#ingest");
    await ingest.getByRole("button", { name: "Show the stream keys" }).click();
    const key = ingest.locator("dd code").nth(1);
    await key.waitFor();
    t.check((await key.textContent()).startsWith("qx_"), "the local server's key shows when asked for");
    const oldKey = await key.textContent();
    await ingest.getByRole("button", { name: "New stream key" }).click();
    await ingest.getByRole("button", { name: "Make a new key" }).click();
    await ingest.getByText("A new key is in place").waitFor();
    await page.waitForFunction((old) => document.querySelectorAll("#ingest dd code")[1]?.textContent !== old, oldKey);
    t.check((await key.textContent()).startsWith("qx_"), "the new key shows in place of the old one");

    await row.getByRole("button", { name: "Remove Backup server" }).click();
    await row.getByRole("button", { name: "Remove", exact: true }).click();
    await row.waitFor({ state: "detached" });
  },

  async "go live vertical"(t) {
    // A program that finds no FFmpeg: an empty search path and no named copy.
    const empty = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-no-ffmpeg-"));
    const host = await t.ownHost({ PATH: empty, CORVALITH_FFMPEG: "" });
    const page = await t.open("golive", { host });
    page.watched.allow(/^PUT \/api\/v1\/golive\/vertical\/cut$/, 400);
    await t.ready(page, "golive");
    const card = page.locator("#vertical");
    const from = card.getByLabel("The vertical picture comes from");
    t.check(await from.inputValue() === "canvas", "a fresh program takes the Studio's vertical scenes");
    t.check(await card.getByRole("form", { name: "The cut" }).count() === 0, "no cut settings without the cut");
    await from.selectOption("cut");
    // Chosen at once, FFmpeg or not: the choice asked for it, and the card says
    // it isn't here and how to get it; looking again says the same.
    const form = card.getByRole("form", { name: "The cut" });
    await form.waitFor();
    const ffmpeg = card.getByRole("status", { name: "FFmpeg" });
    await ffmpeg.getByText("Install it from your system's packages").waitFor();
    const look = card.getByRole("button", { name: "Look for FFmpeg" });
    await look.click();
    await page.waitForFunction(() => document.querySelector("#vertical button")?.textContent.trim() !== "Looking…");
    t.check((await ffmpeg.textContent()).includes("isn't on this computer"), "looking again finds none either");
    // A bitrate past the limit stays beside its field; a good one is saved and read back.
    const kbps = form.getByLabel("Bitrate (kb/s)");
    await kbps.fill("20000");
    await form.getByRole("button", { name: "Save the cut" }).click();
    await form.getByText("kbps: 1,000 to 12,000.").waitFor();
    await kbps.fill("6000");
    await form.getByLabel("Size").selectOption("720x1280");
    await form.getByLabel("Layout").selectOption("game_only");
    await form.getByRole("button", { name: "Save the cut" }).click();
    await form.getByText("The cut is saved.").waitFor();
    await page.reload();
    await t.ready(page, "golive");
    t.check(await from.inputValue() === "cut", "the cut stays chosen");
    t.check(await form.getByLabel("Bitrate (kb/s)").inputValue() === "6000", "the bitrate was saved");
    t.check(await form.getByLabel("Size").inputValue() === "720x1280", "the size was saved");
    t.check(await form.getByLabel("Layout").inputValue() === "game_only", "the layout was saved");
    await t.look(page, "golive-vertical");
    await from.selectOption("canvas");
    await form.waitFor({ state: "detached" });
  },

  async "go live advanced"(t) {
    const host = await t.ownHost();
    const page = await t.open("golive", { host });
    page.watched.allow(/^PUT \/api\/v1\/golive\/advanced$/, 400);
    await t.ready(page, "golive");
    const form = page.getByRole("form", { name: "Advanced settings" });
    const save = form.getByRole("button", { name: "Save the advanced settings" });
    const slow = form.getByLabel("Slow when below (percent of the need)");
    t.check(await slow.inputValue() === "70", "a fresh program has the default rules");
    t.check(await form.getByLabel("Send through").locator("option").count() >= 2, "this computer's connections are offered");
    // A refusal shows beside the setting it names, a destination's beside that destination's.
    await slow.fill("40");
    await save.click();
    await form.getByText("rules.slow_pct: 50 to 95 percent.").waitFor();
    await slow.fill("80");
    await form.getByLabel("Standby backup for Twitch").selectOption({ label: "YouTube" });
    await form.getByLabel("Standby backup for Kick").selectOption({ label: "YouTube" });
    await save.click();
    await form.getByText("per.kick.backup: that one already backs up another destination.").waitFor();
    t.check(await form.getByLabel("Standby backup for Kick").getAttribute("aria-invalid") === "true",
      "the refusal is on Kick's backup");
    await form.getByLabel("Standby backup for Kick").selectOption({ label: "None" });
    await form.getByLabel("Longest retry wait of Kick (s)").fill("90");
    await save.click();
    await form.getByText("Saved.").waitFor();
    await page.reload();
    await t.ready(page, "golive");
    t.check(await slow.inputValue() === "80", "the rule was saved");
    t.check(await form.getByLabel("Standby backup for Twitch").inputValue() === "youtube", "Twitch's backup was saved");
    t.check(await form.getByLabel("Longest retry wait of Kick (s)").inputValue() === "90", "Kick's wait was saved");
    await t.look(page, "golive-advanced");
  },

  async "go live upload check"(t) {
    const sink = await speedTestSink();
    try {
      const host = await t.ownHost({ CORVALITH_TEST_UPLOAD_BASE: `http://127.0.0.1:${sink.address().port}` });
      const page = await t.open("golive", { host });
      await t.ready(page, "golive");
      const card = page.locator("#upload");
      await card.getByRole("button", { name: "Check my upload" }).click();
      const verdict = card.getByRole("status");
      // A fresh program's platforms are switched off: nothing to count, and
      // the upload is measured all the same.
      await verdict.getByText("Turn on a platform to check it.").waitFor({ timeout: 60000 });
      t.check((await verdict.textContent()).includes("Your upload is"), "the measured upload is shown");
      // The program keeps the last check: the page opened again shows it with its time.
      await page.reload();
      await t.ready(page, "golive");
      await card.getByRole("status").getByText("Turn on a platform to check it.").waitFor();
      await card.getByRole("status").getByText(/^Checked /).waitFor();
      await t.look(page, "golive-upload");
    } finally {
      sink.close();
    }
  },
};
