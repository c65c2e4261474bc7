// The live watch's alerts as they come and go while the stream is live: a
// silent or muted mic, a black or frozen camera, a destination that doesn't
// get the stream, an empty scene on air, the upload lowering the quality. Each
// offers its one-tap fix when it has one, and a mic alert its "this is fine"
// answer, which keeps it away for the rest of the stream.
import { html, useCallback, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useFrame } from "../../lib/live.js";
import { Card, ErrorMessage, Pill, useAction } from "../../lib/components.js";

const boostDb = 6;
const loudestDb = 26;

const dismissLabel = { muted_on_purpose: "It's muted on purpose", quiet_ok: "The level is fine" };

// The source's fader as the scene on air has it, 6 dB up.
async function gainUp(source) {
  const scenes = await call("readScenes");
  if (!scenes.current) throw new Error("No scene is on air.");
  const audio = await call("listSceneAudio", { params: { scene: scenes.current } });
  const entry = audio.find((a) => a.name === source);
  if (!entry) throw new Error(`${source} isn't in the scene on air.`);
  await call("changeSourceAudio", {
    params: { name: source },
    body: { volume_db: Math.min(entry.volume_db + boostDb, loudestDb) },
  });
}

function Fix({ alert, action }) {
  if (alert.action === "pick_scene") return html`<a class="button" href="#/scenes">Pick a scene</a>`;
  if (!alert.source) return null;
  if (alert.action === "unmute") {
    return html`<button type="button" class="primary" disabled=${action.busy} onClick=${() => action.run(() =>
      call("changeSourceAudio", { params: { name: alert.source }, body: { muted: false } }))}>Unmute</button>`;
  }
  if (alert.action === "gain_up") {
    return html`<button type="button" class="primary" disabled=${action.busy}
      onClick=${() => action.run(() => gainUp(alert.source))}>+${boostDb} dB</button>`;
  }
  return null;
}

function AlertRow({ alert }) {
  const action = useAction();
  const silence = useAction();
  return html`<li class="live-alert" data-id=${alert.id}>
    <p><${Pill} tone=${alert.level === "error" ? "bad" : "warn"}>${alert.level === "error" ? "Problem" : "Heads up"}<//>
      ${alert.message}</p>
    ${alert.detail ? html`<p class="muted">${alert.detail}</p>` : null}
    <div class="actions">
      <${Fix} alert=${alert} action=${action} />
      ${alert.dismiss ? html`<button type="button" disabled=${silence.busy} onClick=${() => silence.run(() =>
        call("silenceLiveAlert", { body: { id: alert.id } }))}>${dismissLabel[alert.dismiss] ?? "This is fine"}</button>` : null}
      ${action.done ? html`<span class="muted">Done.</span>` : null}
    </div>
    <${ErrorMessage} error=${action.error ?? silence.error} />
  </li>`;
}

// What an alert standing from before the page opened is about, from its key
// alone (its message went out while no page listened).
export function standingAlertText(key) {
  const [kind, ...rest] = key.split(":");
  const tail = rest.join(":");
  if (kind === "mic") {
    const [state, ...name] = rest;
    if (state === "muted" && name.length) return `${name.join(":")} is muted`;
    if (state === "quiet" && name.length) return `${name.join(":")} is very quiet`;
    if (state === "silent" && name.length) return `${name.join(":")} has no sound`;
    return `${tail} has no sound`;
  }
  if (kind === "camera" && tail.endsWith(":black")) return `${tail.slice(0, -6)} is black`;
  if (kind === "camera" && tail.endsWith(":frozen")) return `${tail.slice(0, -7)} looks frozen`;
  if (kind === "destination") return `${tail} isn't getting your stream`;
  if (key === "scene:empty") return "The scene on air shows nothing";
  return key;
}

export function LiveAlertsCard() {
  const [alerts, setAlerts] = useState([]);
  // Alerts that stood before the page opened, until their frame comes.
  const [standing, setStanding] = useState([]);
  useEffect(() => {
    call("readStandingAlerts").then((r) => setStanding(r.alerts)).catch(() => {});
  }, []);
  const take = useCallback((alert) => {
    setStanding((keys) => keys.filter((k) => k !== alert.id));
    setAlerts((now) => {
      const others = now.filter((a) => a.id !== alert.id);
      return alert.cleared ? others : [...others, alert];
    });
  }, []);
  useFrame("live_alert", take);
  const earlier = standing.filter((k) => !alerts.some((a) => a.id === k));
  return html`<${Card} title="Live alerts" id="studio-live-alerts">
    ${earlier.length ? html`<ul class="plain" id="standing-alerts">${earlier.map((k) => html`<li key=${k}
      class="live-alert" data-id=${k}><p><${Pill} tone="warn">Still standing<//> ${standingAlertText(k)}</p></li>`)}</ul>`
      : null}
    ${alerts.length ? html`<ul class="plain">${alerts.map((a) => html`<${AlertRow} key=${a.id} alert=${a} />`)}</ul>`
      : earlier.length ? null : html`<p class="muted">Nothing needs you right now. While you're live, problems with
      your mics, cameras, scene and destinations show up here.</p>`}
  <//>`;
}
