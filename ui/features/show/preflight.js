// The pre-flight checklist on the show page: one row per check, built afresh
// on each look, with the fix each row offers: a link to the page that puts it
// right, or a one-click fix after which the list is built again.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, useAction } from "../../lib/components.js";

const tones = { ok: "ok", warn: "warn", fail: "bad", skip: "idle" };

function Fix({ fix, busy, onAction }) {
  if (!fix) return null;
  if (fix.href.startsWith("#/")) return html`<a href=${fix.href}>${fix.label}</a>`;
  return html`<button type="button" disabled=${busy} onClick=${() => onAction(fix.href)}>${fix.label}</button>`;
}

export default function Preflight() {
  const [list, setList] = useState(null);
  const check = useAction();
  const fix = useAction();
  const load = () => check.run(async () => setList(await call("readPreflight")));
  useEffect(() => {
    load();
  }, []);
  const onAction = (action) => fix.run(async () => setList(await call("fixPreflight", { body: { action } })));
  const busy = check.busy || fix.busy;
  return html`<${Card} title="Pre-flight checklist" id="preflight">
    <div class="actions">
      <button type="button" disabled=${busy} onClick=${load}>Check again</button>
      ${busy ? html`<span role="status">Checking…</span>` : null}
    </div>
    <${ErrorMessage} error=${check.error} />
    <${ErrorMessage} error=${fix.error} />
    ${list ? html`
      <p>${list.ready ? "Ready to start." : "A check fails: fix it, or start anyway."}</p>
      <ul class="preflight">
        ${list.checks.map((c) => html`<li key=${c.id}>
          <${Pill} tone=${tones[c.status] ?? "idle"}>${c.status}<//> <strong>${c.label}</strong>: ${c.detail}
          ${c.fix ? " " : null}<${Fix} fix=${c.fix} busy=${busy} onAction=${onAction} />
        </li>`)}
      </ul>` : null}
  <//>`;
}
