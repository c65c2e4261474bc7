// OBS's health: its load, frame rate, lost frames and bit rate from the last
// reading, with what to do about each warning; checked again on request and
// kept current by the live "obs_health" frames.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useFrame } from "../../lib/live.js";
import { Card, ErrorMessage, Pill, timeOf, useAction } from "../../lib/components.js";

function Figures({ health }) {
  const rows = [
    ["CPU", `${health.cpu} %`], ["Memory", `${health.memory_mb} MB`], ["Free disk", `${health.disk_gb} GB`],
    ["Frame rate", `${health.fps} fps`], ["Missed while rendering", `${health.render_skipped_pct} %`],
    ["Skipped by the encoder", `${health.encoder_skipped_pct} %`], ["Dropped on the way", `${health.dropped_pct} %`],
    ["Bit rate", `${health.bitrate_kbps} kbps`],
  ];
  return html`<ul class="plain row" aria-label="OBS's figures">
    ${rows.map(([k, v]) => html`<li key=${k}>${k} <strong>${v}</strong></li>`)}</ul>`;
}

export function ObsHealthCard() {
  const act = useAction();
  const [health, setHealth] = useState(null);
  useEffect(() => {
    act.run(async () => setHealth((await call("readObsHealth")).health));
  }, []);
  useFrame("obs_health", setHealth);
  const check = () => act.run(async () => setHealth((await call("checkObsHealth")).health));
  return html`<${Card} title="Health" id="obs-health">
    ${health ? html`<p class="row">Read at ${timeOf(health.at)}
        <${Pill} tone=${health.streaming ? "ok" : "idle"}>${health.streaming ? "Streaming" : "Not streaming"}<//></p>
      <${Figures} health=${health} />
      ${health.warnings.length === 0 ? html`<p><${Pill} tone="ok">All good<//></p>` : html`<ul class="plain stack">
        ${health.warnings.map((w) => html`<li key=${w.id} data-obs-warning=${w.id}>
          <${Pill} tone=${w.level === "error" ? "bad" : "warn"}>${w.level === "error" ? "Problem" : "Warning"}<//>
          ${w.message} <span class="muted">${w.hint}</span></li>`)}</ul>`}`
      : html`<p class="muted">OBS hasn't been read yet.</p>`}
    <div class="actions"><button type="button" disabled=${act.busy} onClick=${check}>Check health now</button></div>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}
