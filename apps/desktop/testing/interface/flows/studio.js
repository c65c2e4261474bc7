// The Studio page: its state, its statistics (also as a Studio in trouble shows them), the live alerts with their fixes, recording (and its next file; paused and resumed on a started Studio) and the replay buffer with
// its clip save and its own save, whether the screen may be captured, the picture views' pause, the be-right-back break, the VST
// plug-ins, the output settings, the vertical picture's follow state, the stream started with its note, live
// captions, the automatic settings, a web dock, and the log (its lines, and its file shown in the file manager).
// The page host runs without the desktop Studio, so every control says where
// the Studio runs instead of pretending to switch anything.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const elsewhere = "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";

module.exports = {
  async "studio"(t) {
    // The output settings and the follow state are read as the page opens.
    const page = await t.open("studio", {
      allow: [[/^GET \/api\/v1\/studio\/engine\/(settings|vertical\/follow|stats|captions|screen-access|stream|preview\/pause)$/, 422]],
    });
    page.watched.allow(/^(POST \/api\/v1\/studio\/engine\/(start|record|record\/split|replay|replay\/save|screen-access\/fix)|GET \/api\/v1\/studio\/engine\/log|POST \/api\/v1\/studio\/engine\/log\/show|PUT \/api\/v1\/studio\/engine\/preview\/pause|POST \/api\/v1\/obs\/brb|GET \/api\/v1\/studio\/engine\/vst\/plugins)$/, 422);
    page.watched.allow(/^POST \/api\/v1\/obs\/replay\/save$/, 409);
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/auto-config\/benchmark$/, 422);
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/captions$/, 400);
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/captions$/, 409);
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/captions$/, 422);
    await t.ready(page, "studio");
    const status = page.locator("#studio-status");
    await status.getByText("Not on this computer", { exact: true }).waitFor();
    await status.getByText(elsewhere).waitFor();
    await page.getByRole("button", { name: "Start the Studio" }).click();
    await page.locator("#studio-start").getByText(elsewhere).waitFor();

    await page.locator("#recording-switch").getByRole("button", { name: "Start recording" }).click();
    await page.locator("#recording-switch").getByText(elsewhere).waitFor();
    await page.locator("#recording-split").getByRole("button", { name: "New file" }).click();
    await page.locator("#recording-split").getByText(elsewhere).waitFor();
    await page.locator("#replay-switch").getByRole("button", { name: "Stop the replay buffer" }).click();
    await page.locator("#replay-switch").getByText(elsewhere).waitFor();
    t.check(await page.locator("#studio-recording").getByText("The Studio took it.").count() === 0,
      "no switch claims success without a Studio");
    const replaySave = page.locator("#replay-save");
    const saving = page.waitForRequest((r) => r.method() === "POST" && r.url().endsWith("/api/v1/studio/engine/replay/save"));
    await replaySave.getByRole("button", { name: "Save the replay buffer" }).click();
    await saving;
    await replaySave.getByText(elsewhere).waitFor();
    t.check(await replaySave.getByText(/^Saved as/).count() === 0, "no replay file is claimed without a Studio");

    // Whether the screen may be captured is the Studio's to say; asking for it goes there too.
    const screen = page.locator("#studio-screen-access");
    await screen.getByText(elsewhere).waitFor();
    const fixing = page.waitForRequest((r) => r.method() === "POST" && r.url().endsWith("/api/v1/studio/engine/screen-access/fix"));
    await screen.getByRole("button", { name: "Allow screen capture" }).click();
    await fixing;
    await screen.getByText(elsewhere).waitFor();
    t.check(await screen.locator("[data-granted]").count() === 0, "no permission is claimed without a Studio");

    // Neither the Studio nor an OBS makes the program here: no clip, and no marker claims one.
    const clip = page.locator("#clip-save");
    await clip.getByRole("textbox", { name: "Clip label" }).fill("Great save");
    await clip.getByRole("button", { name: "Save a clip" }).click();
    await clip.getByText("Studio isn't started.").waitFor();
    t.check(await clip.getByText(/^Saved/).count() === 0, "no clip is claimed without a producer");

    const views = page.locator("#preview-pause");
    await views.getByRole("button", { name: "Pause the picture views" }).click();
    await views.getByText(elsewhere).waitFor();
    t.check(await views.getByText("Paused", { exact: true }).count() === 0, "no pause is claimed without a Studio");

    // No break without a BRB scene picked in the Scenes settings.
    const brb = page.locator("#brb-switch");
    await brb.getByRole("button", { name: "Start the break" }).click();
    await brb.getByText("No BRB scene is picked.").waitFor();

    await page.getByRole("button", { name: "Look for plug-ins" }).click();
    await page.locator("#studio-vst").getByText(elsewhere).waitFor();

    await page.locator("#studio-settings").getByText(elsewhere).waitFor();
    await page.locator("#studio-vertical-follow").getByText(elsewhere).waitFor();
    t.check(await page.locator("#studio-vertical-follow").getByText("Off", { exact: true }).count() === 0,
      "no follow state is claimed without a Studio");

    // The statistics are read as the page opens and again while it stays open.
    const stats = page.locator("#studio-stats");
    await stats.getByText(elsewhere).waitFor();
    t.check(await stats.getByText("Frame rate").count() === 0, "no figures are shown without a Studio");

    // A Studio streaming in trouble, shown as its statistics would be then: the
    // health verdict, the failed stream, an upload struggling, a delay still
    // sending and a sound loop, each read on the card's next reading.
    await page.route("**/api/v1/studio/engine/stats", (route) => route.fulfill({
      status: 200,
      json: {
        engine: { cpu: 12.5, fps: 60, frame_ms: 4.2, memory_mb: 512, missed_recent: { render: 0, encode: 0, skipped: 0, upload_trouble: true } },
        scene: "Main", collection_id: "Untitled", profile_id: "Untitled", history: { undo: null, redo: null },
        canvas: { width: 1920, height: 1080, fps: 60 }, disk_free_mb: 20000, captures: [], sources: [],
        recording: null, replay: null, virtualcam: null, ndi: null, remux: null,
        stream: { active: false, reconnecting: false, error: "Twitch refused the stream key.", upload_struggling: true },
        health: { score: 75, verdict: "great", reason: "a destination is reconnecting", detail: "Check the destination's connection." },
        delay: { draining: true, remaining_s: 12.0, mb: 3.3 },
        sidechain_cycles: [{ source: "Music", key: "Mic" }],
      },
    }));
    await stats.locator("#studio-stats-health").getByText("Great", { exact: true }).waitFor();
    await stats.getByText("Stream health 75 of 100: a destination is reconnecting.").waitFor();
    await stats.getByText("Check the destination's connection.").waitFor();
    await stats.locator("#studio-stats-stream").getByText("Twitch refused the stream key.").waitFor();
    await stats.locator("#studio-stats-upload").getByText("The upload is struggling right now.").waitFor();
    await stats.locator("#studio-stats-delay").getByText("Still sending 3.3 MB, 12 s left.").waitFor();
    await stats.locator("#studio-stats-loops").getByText("Sound loops the mixer cuts: Music keyed by Mic.").waitFor();
    await page.unroute("**/api/v1/studio/engine/stats");

    // The live watch's alerts come and go as it raises and clears them: a muted mic
    // with its fix (which needs the Studio) and its "this is fine" answer, which
    // silences it for the stream; an empty scene on air, withdrawn when it's over.
    const alerts = page.locator("#studio-live-alerts");
    await alerts.getByText("Nothing needs you right now.", { exact: false }).waitFor();
    const muted = { id: "mic:muted:Mic", level: "warn", message: "Mic is muted while you talk",
      detail: "Nobody hears you. Unmute it, or you're using another mic on purpose.", cleared: false, source: "Mic",
      action: "unmute", dismiss: "muted_on_purpose" };
    t.check(await t.host.command(`live_alert ${JSON.stringify(muted)}`) === "ok", "the page host raises the alert");
    const row = alerts.locator('[data-id="mic:muted:Mic"]');
    await row.getByText("Mic is muted while you talk").waitFor();
    await row.getByText("Nobody hears you.", { exact: false }).waitFor();
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/sources\/Mic\/audio$/, 422);
    await row.getByRole("button", { name: "Unmute" }).click();
    await row.getByText(elsewhere).waitFor();
    const empty = { id: "scene:empty", level: "warn", message: "Nothing visible is on air", cleared: false, action: "pick_scene" };
    t.check(await t.host.command(`live_alert ${JSON.stringify(empty)}`) === "ok", "the page host raises the second alert");
    await alerts.locator('[data-id="scene:empty"]').getByRole("link", { name: "Pick a scene" }).waitFor();
    // Opened again, the page shows what still stands from the keys alone, until
    // the watch says more of it.
    await page.reload();
    await t.ready(page, "studio");
    const standing = alerts.locator("#standing-alerts");
    await standing.locator('[data-id="mic:muted:Mic"]').getByText("Mic is muted").waitFor();
    await standing.locator('[data-id="scene:empty"]').getByText("The scene on air shows nothing").waitFor();
    t.check(await t.host.command(`live_alert ${JSON.stringify(muted)}`) === "ok", "the page host raises the alert again");
    await row.getByText("Mic is muted while you talk").waitFor();
    await standing.locator('[data-id="mic:muted:Mic"]').waitFor({ state: "detached" });
    t.check(await t.host.command(`live_alert ${JSON.stringify(empty)}`) === "ok", "the page host raises the second alert again");
    await row.getByRole("button", { name: "It's muted on purpose" }).click();
    await row.waitFor({ state: "detached" });
    const over = { id: "scene:empty", level: "warn", message: "Your scene has a picture again.", cleared: true };
    t.check(await t.host.command(`live_alert ${JSON.stringify(over)}`) === "ok", "the page host clears the alert");
    await alerts.locator('[data-id="scene:empty"]').waitFor({ state: "detached" });
    await alerts.getByText("Nothing needs you right now.", { exact: false }).waitFor();

    // Without a Studio the stream doesn't start; with one (its answer shown as the
    // Studio would give it) what didn't go with the stream is said beside the button.
    const stream = page.locator("#studio-stream");
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/stream$/, 422);
    await stream.getByRole("button", { name: "Start streaming" }).click();
    await stream.getByText(elsewhere).waitFor();
    t.check(await stream.getByText("Streaming", { exact: true }).count() === 0, "no stream is claimed without a Studio");
    const noPicture = "A vertical platform is on, but there's no vertical picture: add one in Go live.";
    await page.route("**/api/v1/studio/engine/stream", (route) => route.fulfill({
      json: { active: true, error: null, also: "Part of what goes with the stream didn't start", also_detail: noPicture },
    }));
    await stream.getByRole("button", { name: "Start streaming" }).click();
    await stream.getByText(noPicture).waitFor();
    await stream.getByText("Streaming", { exact: true }).waitFor();
    await page.route("**/api/v1/studio/engine/stream", (route) => route.fulfill({ json: null }));
    await stream.getByRole("button", { name: "Stop streaming" }).click();
    await stream.getByText(noPicture).waitFor({ state: "detached" });
    await page.unroute("**/api/v1/studio/engine/stream");

    // A captions request is checked, and its speech model looked for, before the Studio is asked.
    const captions = page.locator("#studio-captions");
    await captions.getByText(elsewhere).waitFor();
    await captions.getByRole("button", { name: "Turn captions on" }).click();
    await captions.getByText("source: the sound to listen to, 1 to 100 characters on one line.").waitFor();
    await captions.getByRole("textbox", { name: "Sound to listen to" }).fill("Mic");
    await captions.getByRole("button", { name: "Turn captions on" }).click();
    await captions.getByText("The speech model isn't downloaded yet.").waitFor();
    await captions.getByRole("button", { name: "Turn captions off" }).click();
    await captions.getByText(elsewhere).nth(1).waitFor();
    t.check(await captions.getByText("On", { exact: true }).count() === 0, "no captions are claimed on without a Studio");

    // The automatic settings measure on the Studio's own engine: nothing to measure here,
    // and no proposal to apply, keep or undo.
    const auto = page.locator("#studio-auto-config");
    await auto.getByText("Not measured", { exact: true }).waitFor();
    await auto.getByRole("combobox", { name: "Measure for" }).selectOption("record");
    await auto.getByRole("button", { name: "Run the benchmark" }).click();
    await auto.getByText(elsewhere).waitFor();
    t.check(await auto.getByRole("button", { name: "Apply" }).count() === 0, "nothing to apply without a benchmark");
    t.check(await auto.getByRole("button", { name: "Keep" }).count() === 0, "nothing to keep without an apply");

    // A web dock: the address is checked before the Studio is asked to open it.
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/web-window$/, 400);
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/web-window$/, 422);
    const dock = page.locator("#studio-web-window");
    await dock.getByLabel("Window title").fill("Chat");
    await dock.getByLabel("Web address").fill("ftp://example.com/");
    await dock.getByRole("button", { name: "Open in a window" }).click();
    await dock.getByText("url: a web address starting with https://.").waitFor();
    await dock.getByLabel("Web address").fill("https://example.com/chat");
    await dock.getByRole("button", { name: "Open in a window" }).click();
    await dock.getByText(elsewhere).waitFor();
    t.check(await dock.getByText(/is open in a window/).count() === 0, "no window is claimed open without a Studio");

    await page.getByRole("button", { name: "Show the newest lines" }).click();
    await page.locator("#studio-log").getByText(elsewhere).waitFor();
    await page.getByRole("button", { name: "Show the log file in its folder" }).click();
    await page.locator("#studio-log").getByText(elsewhere).nth(1).waitFor();
    t.check(await page.locator("#studio-log").getByText("The file manager shows the log file.").count() === 0,
      "no folder is claimed shown without a Studio");
    await t.look(page, "studio");
  },

  // On a started Studio: the running recording paused and resumed, its state as
  // the Studio's statistics say it; with none running the pause is refused.
  async "studio recording pause"(t) {
    const videos = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-videos-"));
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1", XDG_VIDEOS_DIR: videos });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    t.check((await api("POST", "/studio/engine/start", {})).status === 200, "the Studio starts");
    const started = await api("POST", "/studio/engine/record", { on: true });
    t.check(started.status === 200, `the recording starts (${started.status})`);
    const page = await t.open("studio", { host, allow: [[/^POST \/api\/v1\/studio\/engine\/record\/pause$/, 422]] });
    await t.ready(page, "studio");
    const pause = page.locator("#recording-pause");
    await pause.getByText("Recording", { exact: true }).waitFor();
    await pause.getByRole("button", { name: "Pause the recording" }).click();
    await pause.getByText("Paused", { exact: true }).waitFor();
    const stats = async () => (await api("GET", "/studio/engine/stats")).body.recording;
    t.check((await stats())?.paused === true, "the Studio's recording is paused");
    await t.look(page, "studio-recording-paused");
    await pause.getByRole("button", { name: "Resume the recording" }).click();
    await pause.getByText("Recording", { exact: true }).waitFor();
    t.check((await stats())?.paused === false, "the Studio's recording runs again");
    t.check((await api("POST", "/studio/engine/record", { on: false })).status === 200, "the recording stops");
    await pause.getByRole("button", { name: "Pause the recording" }).click();
    await pause.getByText("Nothing is recording.").waitFor();
    await pause.getByText("Not recording", { exact: true }).waitFor();
  },
};
