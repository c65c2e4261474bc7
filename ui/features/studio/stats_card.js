// The open Studio's statistics, read again every few seconds while the page is
// open: the stream's health, the frame rate and missed frames, the scene on air,
// the canvas, free disk space, the outputs that run, the stream's failure or
// reconnect, an upload that struggles, a stream delay still sending, and the
// captures and sources that show no picture.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, useAction } from "../../lib/components.js";

const everyMs = 5000;

const fixed = (n, digits = 1) => (typeof n === "number" ? n.toFixed(digits) : "—");

const healthTone = { great: "ok", good: "ok", shaky: "warn", poor: "bad" };
const word = (w) => w.charAt(0).toUpperCase() + w.slice(1);

function HealthLine({ health }) {
  if (!health) return null;
  return html`<p id="studio-stats-health"><${Pill} tone=${healthTone[health.verdict] ?? "idle"}>${word(health.verdict)}<//>
    Stream health ${health.score} of 100${health.reason ? `: ${health.reason}` : ""}.${health.detail ? " " : ""}${
    health.detail ? html`<span class="muted">${health.detail}</span>` : null}</p>`;
}

// The stream's own trouble first: a failure on every destination, else a reconnect.
function StreamLine({ stream }) {
  if (stream?.error) return html`<p id="studio-stats-stream"><${Pill} tone="bad">Stream failed<//> ${stream.error}</p>`;
  if (stream?.reconnecting_reason) {
    return html`<p id="studio-stats-stream"><${Pill} tone="warn">Reconnecting<//> ${stream.reconnecting_reason}</p>`;
  }
  return null;
}

function UploadLine({ stats }) {
  if (stats.stream?.upload_struggling) {
    return html`<p id="studio-stats-upload"><${Pill} tone="warn">Upload<//> The upload is struggling right now.</p>`;
  }
  if (stats.engine?.missed_recent?.upload_trouble) {
    return html`<p id="studio-stats-upload"><${Pill} tone="idle">Upload<//> The upload struggled in the last minute.</p>`;
  }
  return null;
}

function DelayLine({ delay }) {
  if (!delay) return null;
  const mb = delay.mb === null ? "an unknown amount" : `${fixed(delay.mb)} MB`;
  return html`<p id="studio-stats-delay"><${Pill} tone="tag">Stream delay<//> ${delay.draining
    ? `Still sending ${mb}${delay.remaining_s === null ? "" : `, ${fixed(delay.remaining_s, 0)} s left`}.`
    : `Holds ${mb}.`}</p>`;
}

function running(stats) {
  const on = [];
  if (stats.stream?.active) on.push("Stream");
  if (stats.recording?.active) on.push("Recording");
  if (stats.replay?.active) on.push("Replay buffer");
  if (stats.virtualcam?.active) on.push("Virtual camera");
  if (stats.ndi?.active) on.push(`NDI as ${stats.ndi.name}`);
  return on;
}

export function StatsCard() {
  const read = useAction();
  const [stats, setStats] = useState(null);
  useEffect(() => {
    const load = () => read.run(async () => setStats(await call("readStudioStats")));
    load();
    const tick = setInterval(load, everyMs);
    return () => clearInterval(tick);
  }, []);
  const engine = stats?.engine ?? {};
  const recent = engine.missed_recent;
  const outputs = stats ? running(stats) : [];
  return html`<${Card} title="Statistics" id="studio-stats">
    <${ErrorMessage} error=${read.error} />
    ${stats ? html`<${HealthLine} health=${stats.health} />
    <${StreamLine} stream=${stats.stream} />
    <${UploadLine} stats=${stats} />
    <${DelayLine} delay=${stats.delay} />
    <dl class="facts">
      <dt>Scene on air</dt><dd>${stats.scene ?? "None"}</dd>
      <dt>Canvas</dt><dd>${stats.canvas.width}×${stats.canvas.height} at ${stats.canvas.fps} fps</dd>
      <dt>Frame rate</dt><dd>${fixed(engine.fps)} fps, ${fixed(engine.frame_ms)} ms a frame</dd>
      <dt>Missed in the last minute</dt><dd>${recent ? recent.render + recent.encode + recent.skipped : "—"}</dd>
      <dt>Processor</dt><dd>${fixed(engine.cpu)} %${engine.gpu_pct !== undefined ? `, graphics card ${fixed(engine.gpu_pct)} %` : ""}</dd>
      <dt>Memory</dt><dd>${engine.memory_mb ?? "—"} MB</dd>
      <dt>Free disk space</dt><dd>${stats.disk_free_mb} MB</dd>
      <dt>Running</dt><dd>${outputs.length ? outputs.join(", ") : "Nothing"}</dd>
      <dt>Collection</dt><dd>${stats.collection_id ?? "—"}, profile ${stats.profile_id ?? "—"}</dd>
    </dl>
    ${engine.gpu_warning ? html`<p><${Pill} tone="warn">Graphics card<//> ${engine.gpu_warning}</p>` : null}
    ${stats.captures.length ? html`<ul>${stats.captures.map((c) => html`<li key=${c.source}>
      <${Pill} tone="warn">${c.problem === "waiting" ? "Waiting" : "No picture"}<//> ${c.source}</li>`)}</ul>` : null}
    ${stats.sidechain_cycles ? html`<p id="studio-stats-loops">Sound loops the mixer cuts: ${
      stats.sidechain_cycles.map((c) => `${c.source} keyed by ${c.key}`).join(", ")}.</p>` : null}` : null}
  <//>`;
}
