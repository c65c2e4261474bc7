// The alert queue: read when the page opens, then kept current by the live
// socket and by the answers of its own buttons. Pause, resume and skip the
// alert on screen; mute their sound; take out any waiting one, or all of them.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { onFrame } from "../../lib/live.js";
import { Card, ConfirmButton, ErrorMessage, Pill, timeOf, useAction } from "../../lib/components.js";
import { kindName, platformName } from "../../lib/words.js";

// The newest queue state from any source: the read, a frame or an answer.
function useQueue() {
  const [queue, setQueue] = useState(null);
  const [error, setError] = useState(null);
  useEffect(() => {
    let fresh = false;
    const off = onFrame("queue", (q) => {
      fresh = true;
      setQueue(q);
    });
    call("readQueue").then((q) => { if (!fresh) setQueue(q); }, setError);
    return off;
  }, []);
  return { queue, setQueue, error };
}

function Waiting({ entry, onQueue }) {
  const remove = useAction();
  const a = entry.alert;
  return html`<li data-alert=${a.alert_id}>
    <div class="row spread">
      <span>${a.title || kindName(a.kind)} <span class="muted">· ${platformName(a.platform)} · since ${timeOf(entry.enqueued_at)}</span>
        ${a.test ? html` <${Pill} tone="tag">Test<//>` : null}</span>
      <button type="button" class="small" disabled=${remove.busy} aria-label=${`Remove ${a.title || kindName(a.kind)} from the queue`}
        onClick=${async () => {
          const q = await remove.run(() => call("removeQueuedAlert", { params: { alert_id: a.alert_id } }));
          if (q) onQueue(q);
        }}>Remove</button>
    </div>
    <${ErrorMessage} error=${remove.error} />
  </li>`;
}

export function QueueCard() {
  const { queue, setQueue, error } = useQueue();
  const steer = useAction();
  const playing = queue?.playing?.alert;
  const run = async (name) => {
    const q = await steer.run(() => call(name));
    if (q) setQueue(q);
  };
  return html`<${Card} title="Alert queue" id="queue">
    <${ErrorMessage} error=${error} />
    ${queue
      ? html`<dl class="facts">
          <dt>On screen</dt><dd>${playing ? html`${playing.title || kindName(playing.kind)}${playing.test ? html` <${Pill} tone="tag">Test<//>` : null}` : "None"}</dd>
          <dt>State</dt><dd data-queue-state=${queue.paused ? "paused" : "playing"}>${queue.paused ? html`<${Pill} tone="warn">Paused<//>` : html`<${Pill} tone="ok">Playing<//>`}
            ${queue.muted ? html` <${Pill} tone="warn">Muted<//>` : null}</dd>
          <dt>Waiting</dt><dd>${queue.waiting.length}</dd>
        </dl>
        <div class="actions">
          ${queue.paused
            ? html`<button type="button" class="primary" disabled=${steer.busy} onClick=${() => run("resumeQueue")}>Resume alerts</button>`
            : html`<button type="button" disabled=${steer.busy} onClick=${() => run("pauseQueue")}>Pause alerts</button>`}
          <button type="button" disabled=${steer.busy || !playing} onClick=${() => run("skipAlert")}>Skip the alert on screen</button>
          ${queue.muted
            ? html`<button type="button" disabled=${steer.busy} onClick=${() => run("unmuteQueue")}>Play alert sounds again</button>`
            : html`<button type="button" disabled=${steer.busy} onClick=${() => run("muteQueue")}>Mute alert sounds</button>`}
          <${ConfirmButton} label="Clear the waiting alerts" question="Take every waiting alert out of the queue?"
            yes="Clear them" disabled=${steer.busy || !queue.waiting.length} onConfirm=${() => run("clearQueue")} />
        </div>
        <${ErrorMessage} error=${steer.error} />
        ${queue.waiting.length ? html`<ul class="plain">${queue.waiting.map((w) => html`<${Waiting} key=${w.alert.alert_id} entry=${w} onQueue=${setQueue} />`)}</ul>` : null}`
      : error ? null : html`<p class="muted">Reading the queue…</p>`}
  <//>`;
}
