// Automatic settings: the encoder benchmark tries this computer's encoders and
// proposes settings; Apply puts them on trial, and Keep or Undo settles them
// within the confirm window (without Keep the previous settings come back).
// Progress comes from the "auto_config" live frames.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, useAction } from "../../lib/components.js";
import { useFrame } from "../../lib/live.js";

const stateText = {
  idle: ["idle", "Not measured"], running: ["warn", "Measuring"], failed: ["bad", "Failed"],
  done: ["ok", "Proposal ready"], applied: ["warn", "On trial"], rolled_back: ["idle", "Rolled back"],
};

function Candidates({ list }) {
  if (!list?.length) return null;
  return html`<table class="table" id="auto-config-candidates">
    <thead><tr><th>Encoder</th><th>Size</th><th>ms/frame</th><th>Verdict</th></tr></thead>
    <tbody>${list.map((c, i) => html`<tr key=${i}>
      <td>${c.label}</td><td>${c.width}×${c.height} @ ${c.fps}</td><td>${c.encode_ms_avg.toFixed(1)}</td>
      <td><${Pill} tone=${c.passed ? "ok" : "bad"}>${c.passed ? "Passed" : "Failed"}<//> ${c.reason}</td>
    </tr>`)}</tbody>
  </table>`;
}

// Whole seconds left of the confirm window, counted down between frames.
function useCountdown(view) {
  const [left, setLeft] = useState(0);
  const on = view?.state === "applied" && !view.confirmed;
  useEffect(() => {
    if (!on) return undefined;
    const until = Date.now() + view.confirm_remaining_s * 1000;
    const tick = () => setLeft(Math.max(0, Math.ceil((until - Date.now()) / 1000)));
    tick();
    const timer = setInterval(tick, 500);
    return () => clearInterval(timer);
  }, [on, view?.confirm_remaining_s]);
  return left;
}

export function AutoConfigCard() {
  const read = useAction();
  const act = useAction();
  const [view, setView] = useState(null);
  const [mode, setMode] = useState("stream");
  useEffect(() => {
    read.run(async () => setView(await call("readAutoConfig")));
  }, []);
  useFrame("auto_config", setView);
  const send = (name, body) => act.run(async () => setView(await call(name, body ? { body } : undefined)));
  const left = useCountdown(view);
  const tone = view ? stateText[view.state] ?? ["idle", view.state] : null;
  return html`<${Card} title="Automatic settings" id="studio-auto-config">
    <${ErrorMessage} error=${read.error} />
    ${view ? html`<dl class="facts">
      <dt>State</dt><dd id="auto-config-state"><${Pill} tone=${tone[0]}>${tone[1]}<//></dd>
      ${view.state === "running" ? html`<dt>Now</dt><dd>${view.current_label} (${view.progress_pct}%)</dd>` : null}
      ${view.error ? html`<dt>Why</dt><dd>${view.error}</dd>` : null}
      ${view.picked ? html`<dt>Proposal</dt><dd id="auto-config-pick">${view.picked.label},
        ${view.picked.width}×${view.picked.height} @ ${view.picked.fps} fps, ${view.picked.video_kbps} kbps.
        ${view.picked.why}</dd>` : null}
      ${view.applied ? html`<dt>Applied</dt><dd>${view.applied.label}${view.confirmed ? " (kept)" : ""}</dd>` : null}
      ${view.state === "applied" && !view.confirmed
        ? html`<dt>Keep within</dt><dd id="auto-config-countdown">${left} s</dd>` : null}
      ${view.rollback_reason ? html`<dt>Rollback</dt><dd>${view.rollback_reason}</dd>` : null}
    </dl>
    <${Candidates} list=${view.candidates} />
    <div class="actions">
      ${view.state === "running" ? html`<button type="button" disabled=${act.busy}
          onClick=${() => send("cancelAutoConfig")}>Cancel</button>`
        : html`<label>Measure for <select value=${mode} onChange=${(e) => setMode(e.target.value)}>
            <option value="stream">Streaming</option><option value="record">Recording</option>
          </select></label>
          <button type="button" class="primary" disabled=${act.busy}
            onClick=${() => send("runAutoConfigBenchmark", { mode })}>Run the benchmark</button>`}
      ${view.picked && view.state !== "running" && view.state !== "applied" ? html`<button type="button"
          disabled=${act.busy} onClick=${() => send("applyAutoConfig", {})}>Apply</button>` : null}
      ${view.state === "applied" ? html`<button type="button" class="primary" disabled=${act.busy}
          onClick=${() => send("keepAutoConfig")}>Keep</button>
        <button type="button" disabled=${act.busy} onClick=${() => send("undoAutoConfig")}>Undo</button>` : null}
    </div>` : null}
    <${ErrorMessage} error=${act.error} />
  <//>`;
}
