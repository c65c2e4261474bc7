// Opens a WebSocket with Node's ws, sends one message and prints what came
// back, one line: "echo <text>", "refused <status>" or "error <text>".
// Usage: node ws_check.js <url> [host header]
"use strict";
const WebSocket = require("ws");
const [url, host] = process.argv.slice(2);
const headers = host ? { Host: host } : {};
const ws = new WebSocket(url, { headers });
const finish = (line) => { console.log(line); process.exit(0); };
ws.on("open", () => ws.send("hello from ws"));
ws.on("message", (data) => { ws.close(1000); finish("echo " + data.toString()); });
ws.on("unexpected-response", (req, res) => finish("refused " + res.statusCode));
ws.on("error", (e) => finish("error " + e.message));
setTimeout(() => finish("error timed out"), 5000);
