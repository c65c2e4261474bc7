// One WebSocket session with Node's ws, told as lines on stdout:
// "msg <text>" (or "big <length> <type>" past 4,000 characters), "ready" after the
// first message, "close <code> <reason>", "refused <status> <body>",
// "error <text>". Ends at the close, after `quietMs` without a message, or
// after `maxMs`.
// Usage: node ws_session.js '<json options>'
//   {url, headers, send: [texts sent after the first message], pauseMs: hold
//    reading for this long after the first message, quietMs, maxMs}
"use strict";
const WebSocket = require("ws");
const o = JSON.parse(process.argv[2]);
const ws = new WebSocket(o.url, { headers: o.headers || {}, maxPayload: 256 * 1024 * 1024 });
const out = (line) => process.stdout.write(line + "\n");
let quiet = null;
let paused = false;
const finish = () => { process.stdout.write("", () => process.exit(0)); };
const rearm = () => {
  if (quiet) clearTimeout(quiet);
  if (paused) return;  // buffered messages still come while reading is held
  quiet = setTimeout(() => { out("quiet"); finish(); }, o.quietMs || 1500);
};
let first = true;
ws.on("message", (data) => {
  const text = data.toString();
  if (text.length > 4000) {
    let type = "?";
    try { type = JSON.parse(text).type; } catch (e) {}
    out("big " + text.length + " " + type);
  } else {
    out("msg " + text);
  }
  rearm();
  if (first) {
    first = false;
    out("ready");
    for (const m of o.send || []) ws.send(m);
    if (o.pauseMs) {
      paused = true;
      ws._socket.pause();
      if (quiet) clearTimeout(quiet);
      setTimeout(() => { paused = false; ws._socket.resume(); rearm(); }, o.pauseMs);
    }
  }
});
ws.on("close", (code, reason) => { out("close " + code + " " + reason.toString()); finish(); });
ws.on("unexpected-response", (req, res) => {
  let body = "";
  res.on("data", (c) => { body += c; });
  res.on("end", () => { out("refused " + res.statusCode + " " + body); finish(); });
});
ws.on("error", (e) => { out("error " + e.message); finish(); });
setTimeout(() => { out("timeout"); finish(); }, o.maxMs || 10000);
