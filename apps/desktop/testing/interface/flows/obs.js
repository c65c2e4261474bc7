// The OBS page against a small obs-websocket server that answers as OBS does,
// found the way the program finds OBS: through OBS's own settings file. A scene
// put on air, a source hidden and an input muted each reach it as one request;
// the stream is started, the health read and the BRB scene saved; the address
// is typed by hand, then OBS's own settings are followed again. With no OBS the
// page says it isn't running.
"use strict";

const fs = require("node:fs");
const { fakeObsSocket, obsConfigFor } = require("../fake_obs_socket.js");

// OBS's answers, and the requests that changed something, in order.
function fakeObs() {
  const changes = [];
  const state = { current: "Live", shown: true, streaming: false };
  const answers = {
    GetSceneList: () => ({ currentProgramSceneName: state.current,
      scenes: [{ sceneName: "Intro", sceneIndex: 0 }, { sceneName: "Live", sceneIndex: 1 }] }),
    GetSceneItemList: (d) => ({ sceneItems: d.sceneName === "Live"
      ? [{ sceneItemId: 7, sourceName: "Cam", inputKind: "v4l2_input" }] : [] }),
    GetSceneItemEnabled: () => ({ sceneItemEnabled: state.shown }),
    GetInputList: () => ({ inputs: [{ inputName: "Mic", unversionedInputKind: "pulse_input_capture" }] }),
    GetStreamStatus: () => ({ outputActive: state.streaming, outputReconnecting: false, outputBytes: 0,
      outputSkippedFrames: 0, outputTotalFrames: 0, outputCongestion: 0 }),
    StartStream: () => { state.streaming = true; return {}; },
    GetVersion: () => ({ obsVersion: "30.2.0", obsWebSocketVersion: "5.5.0" }),
    GetCurrentProgramScene: () => ({ currentProgramSceneName: state.current }),
    GetStats: () => ({ cpuUsage: 95.2, memoryUsage: 700, availableDiskSpace: 90000, activeFps: 60,
      averageFrameRenderTime: 2, renderSkippedFrames: 0, renderTotalFrames: 600, outputSkippedFrames: 0,
      outputTotalFrames: 600, webSocketSessionIncomingMessages: 1, webSocketSessionOutgoingMessages: 1 }),
    SetCurrentProgramScene: (d) => { state.current = d.sceneName; return {}; },
    SetSceneItemEnabled: (d) => { state.shown = d.sceneItemEnabled; return {}; },
    SetInputMute: () => ({}),
  };
  const server = fakeObsSocket((requestType, requestData) => {
    const answer = answers[requestType];
    if (requestType.startsWith("Set")) changes.push({ requestType, requestData });
    return answer ? { code: 100, data: answer(requestData) } : undefined;
  });
  return { server, changes, state, port: () => server.address().port };
}

module.exports = {
  async obs(t) {
    const obs = fakeObs();
    await new Promise((resolve) => obs.server.once("listening", resolve));
    const config = obsConfigFor(obs.port(), "obs");
    try {
      const host = await t.ownHost({ XDG_CONFIG_HOME: config });
      const page = await t.open("obs", { host });
      await t.ready(page, "obs");
      const live = page.locator("[data-obs-scene='Live']");
      await live.getByText("On air").waitFor();
      await page.locator("[data-obs-scene='Intro']").getByRole("button", { name: "Put on air" }).click();
      await page.getByText("OBS shows Intro.").waitFor();
      await page.locator("[data-obs-scene='Intro']").getByText("On air").waitFor();
      await live.locator("[data-obs-item='7']").getByRole("button", { name: "Hide" }).click();
      await page.getByText("Cam is hidden in Live.").waitFor();
      await live.locator("[data-obs-item='7']").getByText("Hidden").waitFor();
      await page.locator("[data-obs-input='Mic']").getByRole("button", { name: "Mute", exact: true }).click();
      await page.getByText("Mic is muted in OBS.").waitFor();
      const sent = obs.changes.map((c) => `${c.requestType} ${JSON.stringify(c.requestData)}`);
      t.check(JSON.stringify(sent) === JSON.stringify([
        'SetCurrentProgramScene {"sceneName":"Intro"}',
        'SetSceneItemEnabled {"sceneItemEnabled":false,"sceneItemId":7,"sceneName":"Live"}',
        'SetInputMute {"inputMuted":true,"inputName":"Mic"}',
      ]), `one request each: ${sent.join(", ")}`);

      // The link, found from OBS's own file, and the stream started from the page.
      const link = page.locator("#obs-link");
      await link.getByText("Connected").waitFor();
      await link.getByText("Found from OBS's own settings").waitFor();
      await page.getByRole("button", { name: "Start streaming" }).click();
      await page.getByText("OBS is streaming.").waitFor();
      t.check(obs.state.streaming, "StartStream reached OBS");
      await page.getByRole("button", { name: "Stop streaming" }).waitFor();

      const health = page.locator("#obs-health");
      await health.getByRole("button", { name: "Check health now" }).click();
      await health.locator("[data-obs-warning='cpu']").getByText("OBS is using 95% CPU.").waitFor();

      const brb = page.locator("#obs-switcher");
      await brb.getByLabel("BRB scene").selectOption("Intro");
      await brb.getByLabel("Switch to it during ads").check();
      await brb.getByRole("button", { name: "Save" }).click();
      await brb.getByText("Be right back is saved.").waitFor();
      const switcher = (await t.call("GET", "/obs/switcher", undefined, host.token, host)).body;
      t.check(switcher.brb_scene === "Intro" && switcher.brb_on_ads === true, `saved: ${JSON.stringify(switcher)}`);

      const clips = page.locator("#vertical-clips");
      await clips.getByLabel("Make a vertical copy of each saved replay").check();
      await clips.getByLabel("Make subtitles from what is said").check();
      await clips.getByRole("button", { name: "Save" }).click();
      await clips.getByText("Saved clip settings are saved.").waitFor();
      const scenes = (await t.call("GET", "/obs/switcher", undefined, host.token, host)).body;
      t.check(scenes.vertical_clips === true && scenes.clip_captions === true && scenes.vertical_fill === false &&
        scenes.brb_scene === "Intro", `saved: ${JSON.stringify(scenes)}`);

      // A rule with no scene refused beside its field, then a raid rule and a program's scene saved.
      const auto = page.locator("#scene-automations");
      await auto.getByRole("button", { name: "Add a rule" }).click();
      await auto.getByLabel("Rule 1: when").selectOption("raid");
      await auto.getByLabel("Rule 1: at least this many viewers").fill("50");
      await auto.getByLabel("Rule 1: for how many seconds").fill("15");
      page.watched.allow(/^PUT \/api\/v1\/obs\/switcher$/, 400);
      await auto.getByRole("button", { name: "Save" }).click();
      await auto.locator(".field").filter({ hasText: "Rule 1: scene" })
        .getByText("event_rules.0: names are 1 to 100 characters.").waitFor();
      await auto.getByLabel("Rule 1: scene").selectOption("Intro");
      await auto.getByRole("button", { name: "Add a program" }).click();
      await auto.getByLabel("Program 1: its name").fill("supertuxkart");
      await auto.getByLabel("Program 1: scene").selectOption("Live");
      await auto.getByLabel("Save a clip of each big moment").check();
      await auto.getByRole("button", { name: "Save" }).click();
      await auto.getByText("Scene automations are saved.").waitFor();
      const automations = (await t.call("GET", "/obs/switcher", undefined, host.token, host)).body;
      t.check(JSON.stringify(automations.event_rules) ===
        JSON.stringify([{ min: 50, scene: "Intro", seconds: 15, when: "raid" }]) &&
        JSON.stringify(automations.game_scenes) === JSON.stringify([{ app: "supertuxkart", scene: "Live" }]) &&
        automations.clip_on_big_moments === true && automations.brb_scene === "Intro",
        `saved: ${JSON.stringify(automations)}`);

      await link.getByRole("button", { name: "Find OBS" }).click();
      await link.getByText("Corvalith already follows these settings.").waitFor();
      // Typed by hand: the password goes in and never comes back out.
      await link.getByLabel("Port").fill(String(obs.port()));
      await link.getByLabel("Password", { exact: true }).fill("typed-secret");
      await link.getByRole("button", { name: "Save and connect" }).click();
      await link.getByText("Saved. Corvalith connects to OBS there now.").waitFor();
      await link.getByText("Typed by hand").waitFor();
      const shown = (await t.call("GET", "/obs", undefined, host.token, host)).body;
      t.check(shown.has_password === true && !JSON.stringify(shown).includes("typed-secret"), "password masked");
      page.watched.allow(/^PUT \/api\/v1\/obs$/, 400);
      await link.getByLabel("Port").fill("0");
      await link.getByRole("button", { name: "Save and connect" }).click();
      await link.getByText("The port must be 1 to 65535 (OBS uses 4455).").waitFor();
      await link.getByRole("button", { name: "Find OBS" }).click();
      await link.getByRole("button", { name: "Use OBS's own settings" }).click();
      await link.getByText("Corvalith follows OBS's own settings again.").waitFor();
      await link.getByText("Found from OBS's own settings").waitFor();
      await t.look(page, "obs");
    } finally {
      obs.server.close();
      fs.rmSync(config, { recursive: true, force: true });
    }

    // Without OBS the page says so, and how to mend it.
    const none = await t.open("obs", { allow: [[/^GET \/api\/v1\/obs\/(scenes|inputs|stream)$/, 422]] });
    await t.ready(none, "obs");
    await none.getByText(/OBS isn't running, or its WebSocket server is off/).waitFor();
  },
};
