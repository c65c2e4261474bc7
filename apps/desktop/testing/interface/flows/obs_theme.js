// A theme design put into OBS from the OBS page, from the program's proposal
// changed by hand, and taken out again, against
// a small OBS that keeps its scenes, inputs and items as OBS does: the steps
// come back row by row, the theme's scene and browser source appear and the
// replaced scene's picture is hidden; the take-out leaves OBS as it was.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { fakeObsSocket, obsConfigFor } = require("../fake_obs_socket.js");

function modelObs() {
  let nextId = 1;
  const state = {
    program: "Live",
    streaming: false,
    inputs: { Cam: "v4l2_input", Logo: "image_source" },
    scenes: [{ name: "Live", items: [{ id: nextId++, source: "Cam", enabled: true }, { id: nextId++, source: "Logo", enabled: true }] },
      { name: "Intro", items: [] }],
  };
  const scene = (name) => state.scenes.find((s) => s.name === name);
  const exists = (name) => name in state.inputs || scene(name) !== undefined;
  const item = (d) => scene(d.sceneName)?.items.find((i) => i.id === d.sceneItemId);
  const gone = { code: 600 };
  const answers = {
    GetSceneList: () => ({ currentProgramSceneName: state.program,
      scenes: state.scenes.map((s, i) => ({ sceneName: s.name, sceneIndex: state.scenes.length - 1 - i })) }),
    GetSceneItemList: (d) => (scene(d.sceneName) ? { sceneItems: scene(d.sceneName).items.map((i, index) => ({
      sceneItemId: i.id, sourceName: i.source, sceneItemIndex: index,
      ...(state.inputs[i.source] ? { inputKind: state.inputs[i.source] } : {}) })) } : gone),
    GetSceneItemEnabled: (d) => (item(d) ? { sceneItemEnabled: item(d).enabled } : gone),
    SetSceneItemEnabled: (d) => { if (!item(d)) return gone; item(d).enabled = d.sceneItemEnabled; return {}; },
    SetSceneItemIndex: (d) => {
      const s = scene(d.sceneName); const i = item(d);
      if (!i) return gone;
      s.items.splice(s.items.indexOf(i), 1);
      s.items.splice(Math.min(d.sceneItemIndex, s.items.length), 0, i);
      return {};
    },
    SetSceneItemTransform: (d) => (item(d) ? {} : gone),
    RemoveSceneItem: (d) => {
      const s = scene(d.sceneName); const i = item(d);
      if (!i) return gone;
      s.items.splice(s.items.indexOf(i), 1);
      return {};
    },
    GetInputList: (d) => ({ inputs: Object.entries(state.inputs).filter(([, k]) => !d.inputKind || k === d.inputKind)
      .map(([name, kind]) => ({ inputName: name, inputKind: kind, unversionedInputKind: kind })) }),
    CreateScene: (d) => {
      if (exists(d.sceneName)) return { code: 601 };
      state.scenes.unshift({ name: d.sceneName, items: [] });
      return { sceneUuid: `uuid-${d.sceneName}` };
    },
    CreateInput: (d) => {
      if (!scene(d.sceneName)) return gone;
      if (exists(d.inputName)) return { code: 601 };
      state.inputs[d.inputName] = d.inputKind;
      const id = nextId++;
      scene(d.sceneName).items.push({ id, source: d.inputName, enabled: true });
      return { inputUuid: `uuid-${d.inputName}`, sceneItemId: id };
    },
    SetInputSettings: (d) => (d.inputName in state.inputs ? {} : gone),
    CreateSceneItem: (d) => {
      if (!scene(d.sceneName) || !exists(d.sourceName)) return gone;
      const id = nextId++;
      scene(d.sceneName).items.push({ id, source: d.sourceName, enabled: true });
      return { sceneItemId: id };
    },
    GetVideoSettings: () => ({ baseWidth: 1920, baseHeight: 1080, outputWidth: 1920, outputHeight: 1080 }),
    RemoveInput: (d) => {
      if (!(d.inputName in state.inputs)) return gone;
      delete state.inputs[d.inputName];
      for (const s of state.scenes) s.items = s.items.filter((i) => i.source !== d.inputName);
      return {};
    },
    RemoveScene: (d) => {
      if (!scene(d.sceneName)) return gone;
      state.scenes = state.scenes.filter((s) => s.name !== d.sceneName);
      for (const s of state.scenes) s.items = s.items.filter((i) => i.source !== d.sceneName);
      return {};
    },
    SetCurrentProgramScene: (d) => { if (!scene(d.sceneName)) return gone; state.program = d.sceneName; return {}; },
    GetStreamStatus: () => ({ outputActive: state.streaming }),
    GetSpecialInputs: () => ({ desktop1: null, desktop2: null, mic1: null, mic2: null, mic3: null, mic4: null }),
    GetVersion: () => ({ obsVersion: "30.2.0", obsWebSocketVersion: "5.5.0" }),
    GetCurrentProgramScene: () => ({ currentProgramSceneName: state.program }),
    GetStats: () => ({ cpuUsage: 5, memoryUsage: 700, availableDiskSpace: 90000, activeFps: 60,
      averageFrameRenderTime: 2, renderSkippedFrames: 0, renderTotalFrames: 600, outputSkippedFrames: 0,
      outputTotalFrames: 600, webSocketSessionIncomingMessages: 1, webSocketSessionOutgoingMessages: 1 }),
  };
  const server = fakeObsSocket((requestType, requestData) => {
    const answer = answers[requestType] ? answers[requestType](requestData) : { code: 204 };
    const code = answer.code ?? 100;
    return { code, data: answer };
  });
  return { server, state, port: () => server.address().port };
}

// A theme design of the user's, written where the program keeps its designs.
function storeTheme(home) {
  const find = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, entry.name);
      if (entry.isFile() && entry.name === "corvalith.db") return p;
      if (entry.isDirectory()) { const found = find(p); if (found) return found; }
    }
    return null;
  };
  const db = find(home);
  if (!db) throw new Error("the program's database wasn't found");
  const screen = (key, name) => ({ key, name, width: 1920, height: 1080, background: null, layers: [] });
  const design = { schema: 1, id: "neon", name: "Neon", description: "", tags: { style: "bold", motion: "still" },
    pro: false, built_in: false, branded: false, origin: { type: "scratch" }, created_at: 1, updated_at: 1,
    kind: "theme", content: { scenes: [screen("starting_soon", "Starting Soon"), screen("in_game", "In Game")] } };
  execFileSync("python3", ["-c", `import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
c.execute("INSERT INTO designs (id, kind, name, data, created_at, updated_at) VALUES ('neon', 'theme', 'Neon', ?, 1, 1)", (sys.argv[2],))
c.commit()`, db, JSON.stringify(design)]);
}

const snapshot = (state) => JSON.stringify({ program: state.program, inputs: state.inputs,
  scenes: state.scenes.map((s) => ({ name: s.name, items: s.items.map((i) => [i.source, i.enabled]) })) });

module.exports = {
  async "obs theme"(t) {
    const obs = modelObs();
    await new Promise((resolve) => obs.server.once("listening", resolve));
    const config = obsConfigFor(obs.port(), "obs-theme");
    try {
      const host = await t.ownHost({ XDG_CONFIG_HOME: config });
      storeTheme(host.home);
      const before = snapshot(obs.state);
      const page = await t.open("obs", { host });
      await t.ready(page, "obs");
      const card = page.locator("#obs-theme");
      await card.getByText("No theme is in OBS.").waitFor();

      const form = card.getByRole("form", { name: "Put into OBS" });
      await form.getByLabel("Theme design").fill("neon");
      // The proposal: a scene of its own for each screen, the user's live scene under the live one.
      await form.getByRole("button", { name: "Propose where screens go" }).click();
      await card.getByText("Proposed.").waitFor();
      const first = form.locator("[data-plan-screen='0']");
      const second = form.locator("[data-plan-screen='1']");
      t.check(await first.getByLabel("Screen key").inputValue() === "starting_soon", "the first proposed screen");
      t.check(await first.getByLabel("Job").inputValue() === "starting", "the starting screen's job");
      t.check(await second.getByLabel("Under it").inputValue() === "Live", "the live scene under the live screen");
      t.check(await form.getByLabel("Scene name prefix").inputValue() === "Neon · ", "the proposed prefix");
      await second.getByLabel("Under it").selectOption("");
      await second.getByLabel("Goes").selectOption("replace");
      await second.getByLabel("Scene").selectOption("Live");
      await second.getByLabel("Job").selectOption("live");
      await form.getByLabel("Use the theme's alert style").uncheck();
      await form.getByRole("button", { name: "Put into OBS" }).click();
      await card.getByText("The theme went into OBS.").waitFor();
      await card.locator("[data-theme-step='screen.starting_soon']").getByText("In the scene \"Neon · Starting Soon\".").waitFor();
      await card.locator("[data-theme-step='screen.in_game']").getByText("On top of \"Live\", 1 old source hidden.").waitFor();
      await card.locator("[data-theme-step='switch']").getByText("OBS is on \"Neon · Starting Soon\".").waitFor();
      await card.getByText("Neon is in OBS.").waitFor();
      await card.locator("[data-theme-screen='starting_soon']").getByText("In OBS").waitFor();

      const live = obs.state.scenes.find((s) => s.name === "Live");
      t.check(obs.state.program === "Neon · Starting Soon", `OBS shows ${obs.state.program}`);
      t.check(live.items.at(-1).source === "Corvalith: In Game (Neon)", `Live's top: ${live.items.at(-1).source}`);
      t.check(live.items.find((i) => i.source === "Logo").enabled === false, "the logo is hidden");
      t.check(live.items.find((i) => i.source === "Cam").enabled === true, "the camera stays");
      const view = (await t.call("GET", "/obs/theme", undefined, host.token, host)).body;
      t.check(view?.design_id === "neon" && view.screens.length === 2, `the theme in OBS: ${JSON.stringify(view)}`);
      await t.look(page, "obs-theme");

      await card.getByRole("button", { name: "Take out of OBS" }).click();
      await card.getByText("The theme came out of OBS.").waitFor();
      await card.locator("[data-theme-step='obs']").getByText("Took out 1 scene and Corvalith's sources.").waitFor();
      await card.getByText("No theme is in OBS.").waitFor();
      t.check(snapshot(obs.state) === before, `OBS as it was: ${snapshot(obs.state)}`);

      // With no screens listed, the program proposes where each goes: here a scene of its own
      // for each, the user's live scene under the live one.
      await form.locator("[data-plan-screen='1']").getByRole("button", { name: "Remove screen" }).click();
      await form.locator("[data-plan-screen='0']").getByRole("button", { name: "Remove screen" }).click();
      await form.getByText("Without screens listed, Corvalith proposes where each screen goes.").waitFor();
      await form.getByRole("button", { name: "Put into OBS" }).click();
      await card.locator("[data-theme-step='screen.in_game']")
        .getByText("In the scene \"Neon · In Game\", with \"Live\" under it.").waitFor();
      t.check(obs.state.scenes.some((s) => s.name === "Neon · In Game"), "the proposed scene is in OBS");
      await card.getByRole("button", { name: "Take out of OBS" }).click();
      await card.locator("[data-theme-step='obs']").getByText("Took out 2 scenes and Corvalith's sources.").waitFor();
      t.check(snapshot(obs.state) === before, `OBS as it was again: ${snapshot(obs.state)}`);

      // Nothing left to take out: the program says so in its own words.
      page.watched.allow(/^DELETE \/api\/v1\/obs\/theme$/, 404);
      const again = await t.call("DELETE", "/obs/theme", undefined, host.token, host);
      t.check(again.status === 404 && again.body.error.code === "no_theme_in_obs", `again: ${JSON.stringify(again.body)}`);
    } finally {
      obs.server.close();
      fs.rmSync(config, { recursive: true, force: true });
    }
  },
};
