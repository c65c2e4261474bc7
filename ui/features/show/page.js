// The show: starting it (with or without the pre-flight, with or without the
// stream), its steps as the live "show" frame brings them, the countdown, and
// skipping it, cutting to the live scene or cancelling it; ending the show, and
// stopping a stream whose delayed stop waits at once; the stream's markers and the
// moments settings; the
// stream info put on the platforms and its presets; and the show settings.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useLatest } from "../../lib/live.js";
import { MomentsLane } from "./lane.js";
import Markers from "./markers.js";
import { MomentsSettings } from "./moments_settings.js";
import Preflight from "./preflight.js";
import ShowSettings from "./settings.js";
import StreamInfo from "./stream_info.js";
import { Card, CheckField, ErrorMessage, Page, Pill, SelectField, useAction, useReady, when } from "../../lib/components.js";

const tones = { done: "ok", skipped: "idle", failed: "bad", waiting: "warn" };
const phases = { starting: "Pre-show", countdown: "Counting down", live: "Live", ended: "Ended" };
const streamChoices = [["settings", "As the show settings say"], ["on", "Start the stream"], ["off", "Don't start the stream"]];

function secondsLeft(endsAt, now) {
  return endsAt === null || endsAt === undefined ? null : Math.max(0, Math.ceil((endsAt - now) / 1000));
}

export default function Show() {
  const [show, setShow] = useState(undefined);
  const [force, setForce] = useState(false);
  const [stream, setStream] = useState("settings");
  const [now, setNow] = useState(Date.now());
  const [info, setInfo] = useState(null);
  const read = useAction();
  const readInfo = useAction();
  const act = useAction();
  const frame = useLatest("show");
  useEffect(() => {
    read.run(async () => setShow((await call("readShow")).show));
    readInfo.run(async () => setInfo(await call("readStreamInfo")));
  }, []);
  useEffect(() => {
    if (frame) setShow(frame.show);
  }, [frame]);
  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, []);
  useReady("show", (show !== undefined || read.error !== null) && (info !== null || readInfo.error !== null));

  const answer = (name, body) => act.run(async () => setShow((await call(name, body ? { body } : {})).show));
  const start = () => {
    const body = { force };
    if (stream !== "settings") body.stream = stream === "on";
    return answer("startShow", body);
  };
  const phase = show?.phase;
  const running = phase === "starting" || phase === "countdown" || phase === "live";
  const stopWaits = phase === "ended" && show.steps.some((s) => s.id === "stop_stream" && s.status === "waiting");
  const left = phase === "countdown" ? secondsLeft(show.countdown_ends_at, now) : null;
  return html`<${Page} title="Show" intro="Start the show you prepared in the show settings, then follow its steps.">
    <${ErrorMessage} error=${read.error} />
    <div class="stack">
      <${Preflight} />
      <${Card} title="Start" id="start">
        <${CheckField} label="Start anyway, without the pre-flight checklist" checked=${force} onValue=${setForce} />
        <${SelectField} label="Stream" value=${stream} onValue=${setStream} options=${streamChoices} />
        <div class="actions">
          <button type="button" class="primary" disabled=${act.busy || running} onClick=${start}>Start the show</button>
          ${act.busy ? html`<span role="status">Working…</span>` : null}
        </div>
        <${ErrorMessage} error=${act.error} />
      <//>
      ${show ? html`<${Card} title="This show" id="run">
        <p><${Pill} tone=${phase === "live" ? "ok" : phase === "ended" ? "idle" : "warn"}>${phases[phase] ?? phase}<//>
          ${" "}Started ${when(show.started_at)}${show.live_scene ? ` · live scene "${show.live_scene}"` : ""}</p>
        ${left !== null ? html`<p class="countdown" role="timer" aria-live="polite">${left} seconds to go</p>` : null}
        <div class="actions">
          ${phase === "countdown" ? html`
            <button type="button" class="primary" disabled=${act.busy} onClick=${() => answer("skipCountdown")}>Skip countdown and go live</button>
            <button type="button" disabled=${act.busy} onClick=${() => answer("cancelCountdown")}>Cancel countdown</button>` : null}
          ${phase === "starting" ? html`<button type="button" class="primary" disabled=${act.busy}
            onClick=${() => answer("cutToLive")}>Cut to live</button>` : null}
          ${running ? html`<button type="button" disabled=${act.busy} onClick=${() => answer("endShow", { now: false })}>End the show</button>` : null}
          ${stopWaits ? html`<button type="button" disabled=${act.busy} onClick=${() => answer("endShow", { now: true })}>Stop streaming now</button>` : null}
        </div>
        ${show.steps.length ? html`<ol class="steps">
          ${show.steps.map((s) => html`<li key=${s.id}><${Pill} tone=${tones[s.status] ?? "idle"}>${s.status}<//> ${s.label}${s.detail ? `: ${s.detail}` : ""}</li>`)}
        </ol>` : html`<p>No steps ran.</p>`}
      <//>` : html`<p>No show yet.</p>`}
      <${MomentsLane} />
      <${Markers} />
      <${MomentsSettings} />
      <${ErrorMessage} error=${readInfo.error} />
      <${StreamInfo} view=${info} setView=${setInfo} />
      <${ShowSettings} presets=${info?.presets ?? []} />
    </div>
  <//>`;
}
