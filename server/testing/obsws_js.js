// Drives an obs-websocket server with obs-websocket-js (the JSON build) and
// prints one JSON line of what it saw.
//   node obsws_js.js '{"url":"ws://127.0.0.1:4455","password":"...","mode":"basic"}'
// Modes: basic (identify, GetVersion, a batch that halts), wrong (a wrong
// password), bench (round trips of one request: "request", "data", "count";
// with "items", a scene "data.sceneName" of that many colour sources first), scenes
// (the scene list, a program switch to "scene" and the event it brings), calls
// (each of "calls", [{type, data, wait_ms}], in turn, after its wait: its code,
// comment and data).
const { default: OBSWebSocket, EventSubscription, RequestBatchExecutionType } = require('obs-websocket-js/json');

async function main() {
  const opts = JSON.parse(process.argv[2]);
  const obs = new OBSWebSocket();
  if (opts.mode === 'wrong') {
    try {
      await obs.connect(opts.url, 'not the password');
      console.log(JSON.stringify({ connected: true }));
    } catch (e) {
      console.log(JSON.stringify({ code: e.code, message: e.message }));
    }
    return;
  }
  if (opts.mode === 'scenes') {
    await obs.connect(opts.url, opts.password, { eventSubscriptions: EventSubscription.Scenes, rpcVersion: 1 });
    const changed = new Promise((resolve) => obs.once('CurrentProgramSceneChanged', resolve));
    const list = await obs.call('GetSceneList');
    const before = await obs.call('GetCurrentProgramScene');
    await obs.call('SetCurrentProgramScene', { sceneName: opts.scene });
    const event = await Promise.race([changed, new Promise((resolve) => setTimeout(() => resolve(null), 10000))]);
    const after = await obs.call('GetCurrentProgramScene');
    let missing;
    try {
      await obs.call('SetCurrentProgramScene', { sceneName: 'Nowhere' });
    } catch (e) {
      missing = { code: e.code, message: e.message };
    }
    console.log(JSON.stringify({ list, before, event, after, missing }));
    await obs.disconnect();
    return;
  }
  const hello = await obs.connect(opts.url, opts.password, { eventSubscriptions: EventSubscription.None, rpcVersion: 1 });
  if (opts.mode === 'calls') {
    const results = [];
    for (const c of opts.calls) {
      if (c.wait_ms) await new Promise((resolve) => setTimeout(resolve, c.wait_ms));
      try {
        const data = await obs.call(c.type, c.data);
        results.push(data === undefined ? { code: 100 } : { code: 100, data });
      } catch (e) {
        results.push({ code: e.code, comment: e.message });
      }
    }
    console.log(JSON.stringify({ results }));
    await obs.disconnect();
    return;
  }
  if (opts.mode === 'bench') {
    // A scene of "items" colour sources made first, for the scene-item reads.
    if (opts.items) {
      await obs.call('CreateScene', { sceneName: opts.data.sceneName });
      for (let k = 0; k < opts.items; k++) {
        await obs.call('CreateInput', {
          sceneName: opts.data.sceneName, inputName: `Bench colour ${k}`, inputKind: 'color_source_v3',
          inputSettings: { color: 4278190080 + k * 2654435 % 16777216, width: 160, height: 90 }, sceneItemEnabled: true,
        });
      }
    }
    const times = [];
    for (let k = 0; k < (opts.count || 200); k++) {
      const t = process.hrtime.bigint();
      await obs.call(opts.request || 'GetVersion', opts.data);
      times.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(JSON.stringify({ median_ms: times[times.length >> 1], p99_ms: times[Math.floor(times.length * 0.99)] }));
    await obs.disconnect();
    return;
  }
  const version = await obs.call('GetVersion');
  let unknown;
  try {
    await obs.call('GetPersistentData', { realm: 'x', slotName: 'y' });
  } catch (e) {
    unknown = { code: e.code, message: e.message };
  }
  const batch = await obs.callBatch([
    { requestType: 'GetHotkeyList' },
    { requestType: 'Sleep', requestData: { sleepMillis: 10 } },
    { requestType: 'GetVersion' },
  ], { haltOnFailure: true, executionType: RequestBatchExecutionType.SerialRealtime });
  console.log(JSON.stringify({ hello, version, unknown, batch }));
  await obs.disconnect();
}

main().catch((e) => {
  console.log(JSON.stringify({ error: String(e && e.message), code: e && e.code }));
  process.exitCode = 1;
});
