// Updates: what runs, what is on offer, and the download and install, whose
// progress comes on the live socket.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useLatest } from "../../lib/live.js";
import { Card, ErrorMessage, OkMessage, Page, Pill, Progress, useAction, useReady, when } from "../../lib/components.js";

const phases = {
  idle: ["idle", "Nothing is being installed"],
  downloading: ["warn", "Downloading"],
  installing: ["warn", "Installing"],
  ready: ["ok", "Ready: restart to finish"],
  failed: ["bad", "The install failed"],
};

function bytes(n) {
  if (n === null || n === undefined) return "?";
  return n >= 1048576 ? `${(n / 1048576).toFixed(1)} MB` : `${Math.round(n / 1024)} KB`;
}

export default function Updates() {
  const [status, setStatus] = useState(null);
  const read = useAction();
  const check = useAction();
  const install = useAction();
  const restart = useAction();
  const frame = useLatest("update");
  useEffect(() => {
    read.run(async () => setStatus(await call("updateStatus")));
  }, []);
  useEffect(() => {
    if (frame) setStatus(frame);
  }, [frame]);
  useReady("updates", status !== null || read.error !== null);
  const phase = status?.install?.phase ?? "idle";
  const [tone, text] = phases[phase] ?? ["idle", phase];
  const offered = status?.latest && status.latest !== status.current;
  return html`<${Page} title="Updates">
    <${ErrorMessage} error=${read.error} />
    ${status ? html`<div class="stack">
      <${Card} title="This version" id="version">
        <dl class="facts">
          <dt>Running</dt><dd>${status.current}</dd>
          <dt>On offer</dt><dd>${offered ? status.latest : "Nothing newer"}</dd>
          <dt>Last check</dt><dd>${status.checking ? html`<${Pill} tone="warn">Checking now<//>` : when(status.checked_at)}</dd>
          ${status.published_at ? html`<dt>Published</dt><dd>${status.published_at}</dd>` : null}
        </dl>
        ${status.error ? html`<${ErrorMessage} error=${status.error} />` : null}
        ${status.notes ? html`<h3>What's new</h3><p>${status.notes}</p>` : null}
        ${status.notes_url ? html`<p><a href=${status.notes_url} target="_blank" rel="noreferrer">The release notes</a></p>` : null}
        <div class="actions">
          <button type="button" disabled=${check.busy || status.checking} onClick=${() => check.run(async () => setStatus(await call("checkForUpdates")))}>
            Check for updates</button>
          ${check.busy ? html`<span role="status">Checking…</span>` : null}
        </div>
        <${ErrorMessage} error=${check.error} />
      <//>
      <${Card} title="Install" id="install">
        <p><${Pill} tone=${tone}>${text}<//>${status.install.version ? ` · version ${status.install.version}` : null}</p>
        ${phase === "downloading" ? html`<${Progress} value=${status.install.downloaded} max=${status.install.total ?? 0}
          label="Download" text=${`${bytes(status.install.downloaded)} of ${bytes(status.install.total)}`} />` : null}
        ${status.blocked_while_live ? html`<p>You're live: the update waits until the stream ends.</p>` : null}
        <div class="actions">
          ${offered && (phase === "idle" || phase === "failed") ? html`<button type="button" class="primary" disabled=${install.busy}
            onClick=${() => install.run(() => call("installUpdate"))}>Update now</button>` : null}
          ${phase === "ready" ? html`<button type="button" class="primary" disabled=${restart.busy}
            onClick=${() => restart.run(() => call("restartIntoUpdate"))}>Restart to finish</button>` : null}
        </div>
        ${install.done ? html`<${OkMessage}>Downloading version ${install.done.installing}.<//>` : null}
        ${restart.done ? html`<${OkMessage}>Restarting into version ${restart.done.restarting}.<//>` : null}
        <${ErrorMessage} error=${install.error || restart.error} />
      <//>
    </div>` : null}
  <//>`;
}
