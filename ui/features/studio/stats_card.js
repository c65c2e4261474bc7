// The open Studio's statistics, read again every few seconds while the page is
// open: the frame rate and missed frames, the scene on air, the canvas, free disk
// space, the outputs that run, and the captures and sources that show no picture.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, useAction } from "../../lib/components.js";

const everyMs = 5000;

const fixed = (n, digits = 1) => (typeof n === "number" ? n.toFixed(digits) : "—");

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
    ${stats ? html`<dl class="facts">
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
    ${stats.sidechain_cycles ? html`<p>Sound loops the mixer cuts:
      ${stats.sidechain_cycles.map((c) => `${c.source} keyed by ${c.key}`).join(", ")}.</p>` : null}` : null}
  <//>`;
}
