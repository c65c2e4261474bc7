// The clips in the clips folder, each with a button that makes its captions
// from its speech: the job's progress and outcome are read from the job until
// it ends.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { ErrorMessage, OkMessage, Progress, useAction } from "../../lib/components.js";

const ended = (job) => job && job.state !== "queued" && job.state !== "running";

function CaptionsJob({ job }) {
  if (job.state === "done") return html`<${OkMessage}>Captions made.<//>`;
  if (job.state === "failed") return html`<${ErrorMessage} error=${job.error} />`;
  if (job.state === "cancelled") return html`<p class="muted">Stopped.</p>`;
  const share = Math.round(job.progress * 100);
  return html`<${Progress} value=${share} max=${100} label=${job.label}
    text=${job.state === "queued" ? "Waiting for other clip work" : `Making captions: ${share}%`} />`;
}

function ClipRow({ clip, onEnded }) {
  const start = useAction();
  const [job, setJob] = useState(null);
  useEffect(() => {
    if (!job || ended(job)) {
      if (ended(job)) onEnded();
      return undefined;
    }
    const timer = setTimeout(() => start.run(async () => setJob(await call("readClipJob", { params: { id: job.id } }))),
      1000);
    return () => clearTimeout(timer);
  }, [job]);
  const make = () => start.run(async () => setJob(await call("makeCaptions", { params: { id: clip.id } })));
  const busy = start.busy || (job && !ended(job));
  return html`<li class="stack" data-clip=${clip.id}>
    <div class="row"><span>${clip.name}</span>
      ${clip.has_captions ? html`<span class="muted">Has captions</span>`
        : html`<button type="button" disabled=${busy} onClick=${make}>Make captions</button>`}
      ${busy && job ? html`<button type="button"
        onClick=${() => start.run(async () => setJob(await call("cancelClipJob", { params: { id: job.id } })))}>
        Stop</button>` : null}</div>
    ${job ? html`<${CaptionsJob} job=${job} />` : null}
    <${ErrorMessage} error=${start.error} />
  </li>`;
}

export function SavedClipList() {
  const load = useAction();
  const [view, setView] = useState(null);
  const reload = () => load.run(async () => setView(await call("listClips")));
  useEffect(() => { reload(); }, []);
  if (!view) return html`<${ErrorMessage} error=${load.error} />`;
  return html`<div class="stack" id="saved-clip-list">
    <p class="muted">In ${view.folder}. Captions need speech recognition, which isn't available on this system:
      making them ends by saying so.</p>
    ${view.clips.length === 0 ? html`<p class="muted">No clips saved yet.</p>` : html`<ul class="plain">
      ${view.clips.map((c) => html`<${ClipRow} key=${c.id} clip=${c} onEnded=${reload} />`)}</ul>`}
    <${ErrorMessage} error=${load.error} />
  </div>`;
}
