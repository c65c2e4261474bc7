// The alert queue as the live socket reports it: the alert on screen and the
// ones waiting, each of which can be taken out.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useLatest } from "../../lib/live.js";
import { Card, ErrorMessage, Later, Pill, timeOf, useAction } from "../../lib/components.js";
import { kindName, platformName } from "../../lib/words.js";

function Waiting({ entry }) {
  const remove = useAction();
  const a = entry.alert;
  return html`<li data-alert=${a.alert_id}>
    <div class="row spread">
      <span>${a.title || kindName(a.kind)} <span class="muted">· ${platformName(a.platform)} · since ${timeOf(entry.enqueued_at)}</span>
        ${a.test ? html` <${Pill} tone="tag">Test<//>` : null}</span>
      <button type="button" class="small" disabled=${remove.busy} aria-label=${`Remove ${a.title || kindName(a.kind)} from the queue`}
        onClick=${() => remove.run(() => call("removeQueuedAlert", { params: { alert_id: a.alert_id } }))}>Remove</button>
    </div>
    <${ErrorMessage} error=${remove.error} />
  </li>`;
}

export function QueueCard() {
  const queue = useLatest("queue");
  const playing = queue?.playing?.alert;
  return html`<${Card} title="Alert queue" id="queue">
    ${queue
      ? html`<dl class="facts">
          <dt>On screen</dt><dd>${playing ? html`${playing.title || kindName(playing.kind)}${playing.test ? html` <${Pill} tone="tag">Test<//>` : null}` : "None"}</dd>
          <dt>State</dt><dd>${queue.paused ? html`<${Pill} tone="warn">Paused<//>` : html`<${Pill} tone="ok">Playing<//>`}
            ${queue.muted ? html` <${Pill} tone="warn">Muted<//>` : null}</dd>
          <dt>Waiting</dt><dd>${queue.waiting.length}</dd>
        </dl>
        ${queue.waiting.length ? html`<ul class="plain">${queue.waiting.map((w) => html`<${Waiting} key=${w.alert.alert_id} entry=${w} />`)}</ul>` : null}`
      : html`<p class="muted">No alert has been queued since this window opened.</p>`}
    <${Later}>Pausing, resuming and skipping from this page come in a later version of Corvalith; the tray's menu
      pauses and resumes alerts today.<//>
  <//>`;
}
