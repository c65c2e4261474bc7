// Event fan-out of an obs-websocket server: N obs-websocket-js clients
// subscribed to scene events; prints "ready" once all are identified, then the
// time until every client has received K events.
//   node obsws_fanout.js '{"url":"ws://127.0.0.1:4455","password":"...","clients":100,"events":200}'
const { default: OBSWebSocket, EventSubscription } = require('obs-websocket-js/json');

async function main() {
  const opts = JSON.parse(process.argv[2]);
  const clients = [];
  let done = 0;
  let start = 0n;
  const finished = new Promise((resolve) => {
    for (let k = 0; k < opts.clients; k++) {
      const obs = new OBSWebSocket();
      let got = 0;
      obs.on('CurrentProgramSceneChanged', () => {
        if (got === 0 && start === 0n) start = process.hrtime.bigint();
        if (++got === opts.events && ++done === opts.clients) resolve();
      });
      clients.push(obs);
    }
  });
  // Three at a time: the server lets at most three wait for their Identify.
  for (let k = 0; k < clients.length; k += 3) {
    await Promise.all(clients.slice(k, k + 3).map((c) => c.connect(opts.url, opts.password, { eventSubscriptions: EventSubscription.Scenes })));
  }
  console.log('ready');
  await finished;
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ seconds, delivered: opts.clients * opts.events }));
  await Promise.all(clients.map((c) => c.disconnect()));
}

main().catch((e) => {
  console.log(JSON.stringify({ error: String(e && e.message) }));
  process.exitCode = 1;
});
