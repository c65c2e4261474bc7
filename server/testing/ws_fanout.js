// Many WebSocket clients on one address, for the fan-out benchmark: prints
// "ready" once every client has its first message, then "done <frames>" once
// each has received (or been told it missed) `frames` frames after it.
// Usage: node ws_fanout.js <url> <clients> <frames>
"use strict";
const WebSocket = require("ws");
const [url, clients, frames] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
let opened = 0;
let finished = 0;
let total = 0;
for (let i = 0; i < clients; i++) {
  const ws = new WebSocket(url, { maxPayload: 1 << 30 });
  let first = true;
  let seen = 0;
  ws.on("message", (data) => {
    if (first) {
      first = false;
      if (++opened === clients) console.log("ready");
      return;
    }
    const text = data.toString();
    if (text.length < 200 && text.includes('"resync"')) seen += JSON.parse(text).data.missed;
    else seen += 1;
    if (seen === frames) {
      total += seen;
      if (++finished === clients) { console.log("done " + total); process.exit(0); }
    }
  });
  ws.on("error", (e) => { console.log("error " + e.message); process.exit(1); });
}
setTimeout(() => { console.log("timeout"); process.exit(1); }, 120000);
