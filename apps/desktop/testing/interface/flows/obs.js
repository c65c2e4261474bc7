// The OBS page against a small obs-websocket server that answers as OBS does,
// found the way the program finds OBS: through OBS's own settings file. A scene
// put on air, a source hidden and an input muted each reach it as one request;
// with no OBS the page says it isn't running.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { WebSocketServer } = require("ws");

// OBS's answers, and the requests that changed something, in order.
function fakeObs() {
  const changes = [];
  const state = { current: "Live", shown: true };
  const answers = {
    GetSceneList: () => ({ currentProgramSceneName: state.current,
      scenes: [{ sceneName: "Intro", sceneIndex: 0 }, { sceneName: "Live", sceneIndex: 1 }] }),
    GetSceneItemList: (d) => ({ sceneItems: d.sceneName === "Live"
      ? [{ sceneItemId: 7, sourceName: "Cam", inputKind: "v4l2_input" }] : [] }),
    GetSceneItemEnabled: () => ({ sceneItemEnabled: state.shown }),
    GetInputList: () => ({ inputs: [{ inputName: "Mic", unversionedInputKind: "pulse_input_capture" }] }),
    GetStreamStatus: () => ({ outputActive: false }),
    SetCurrentProgramScene: (d) => { state.current = d.sceneName; return {}; },
    SetSceneItemEnabled: (d) => { state.shown = d.sceneItemEnabled; return {}; },
    SetInputMute: () => ({}),
  };
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0, handleProtocols: () => "obswebsocket.json" });
  server.on("connection", (socket) => {
    socket.send(JSON.stringify({ op: 0, d: { obsWebSocketVersion: "5.1.0", rpcVersion: 1 } }));
    socket.on("message", (raw) => {
      const message = JSON.parse(raw.toString());
      if (message.op === 1) socket.send(JSON.stringify({ op: 2, d: { negotiatedRpcVersion: 1 } }));
      if (message.op !== 6) return;
      const { requestType, requestId, requestData = {} } = message.d;
      const answer = answers[requestType];
      if (requestType.startsWith("Set")) changes.push({ requestType, requestData });
      socket.send(JSON.stringify({ op: 7, d: { requestType, requestId,
        requestStatus: answer ? { result: true, code: 100 } : { result: false, code: 204 },
        responseData: answer ? answer(requestData) : undefined } }));
    });
  });
  return { server, changes, port: () => server.address().port };
}

module.exports = {
  async obs(t) {
    const obs = fakeObs();
    await new Promise((resolve) => obs.server.once("listening", resolve));
    const config = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-obs-"));
    const folder = path.join(config, "obs-studio", "plugin_config", "obs-websocket");
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, "config.json"),
      JSON.stringify({ server_enabled: true, server_port: obs.port(), auth_required: false }));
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
