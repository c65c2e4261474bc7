// A small obs-websocket 5 server for the flows: it greets, takes any sign-in,
// and answers each request with what `respond(requestType, requestData)` gives:
// { code, data } (100 for success), or nothing for a request it doesn't know
// (204). It listens on a free port of 127.0.0.1 ("listening" tells when).
"use strict";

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

module.exports = { fakeObsSocket };
