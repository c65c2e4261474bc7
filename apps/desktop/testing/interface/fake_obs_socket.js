// A small obs-websocket 5 server for the flows: it greets, takes any sign-in,
// and answers each request with what `respond(requestType, requestData)` gives:
// { code, data } (100 for success), or nothing for a request it doesn't know
// (204). It listens on a free port of 127.0.0.1 ("listening" tells when).
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { WebSocketServer } = require("ws");

function fakeObsSocket(respond) {
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0, handleProtocols: () => "obswebsocket.json" });
  server.on("connection", (socket) => {
    socket.send(JSON.stringify({ op: 0, d: { obsWebSocketVersion: "5.1.0", rpcVersion: 1 } }));
    socket.on("message", (raw) => {
      const message = JSON.parse(raw.toString());
      if (message.op === 1) socket.send(JSON.stringify({ op: 2, d: { negotiatedRpcVersion: 1 } }));
      if (message.op !== 6) return;
      const { requestType, requestId, requestData = {} } = message.d;
      const { code, data } = respond(requestType, requestData) ?? { code: 204 };
      socket.send(JSON.stringify({ op: 7, d: { requestType, requestId, requestStatus: { result: code === 100, code },
        responseData: code === 100 ? data : undefined } }));
    });
  });
  return server;
}

// A config folder (for XDG_CONFIG_HOME) whose OBS settings point at the fake on `port`;
// the caller removes it.
function obsConfigFor(port, name) {
  const config = fs.mkdtempSync(path.join(os.tmpdir(), `corvalith-${name}-`));
  const folder = path.join(config, "obs-studio", "plugin_config", "obs-websocket");
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "config.json"),
    JSON.stringify({ server_enabled: true, server_port: port, auth_required: false }));
  return config;
}

module.exports = { fakeObsSocket, obsConfigFor };
