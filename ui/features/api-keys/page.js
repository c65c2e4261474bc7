// Local API keys: for scripts, button panels and automations on this
// computer. A new key is shown once, to copy; revoking one stops it at once.
import { html, useEffect, useState } from "../../lib/html.js";
import { apiBase, call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckGroup, ConfirmButton, CopyButton, ErrorMessage, Page, Pill, TextField, useAction, useReady, when,
} from "../../lib/components.js";

const scopes = [
  ["read_only", "Read only"], ["chat", "Chat"], ["alerts", "Alerts"], ["studio_control", "Studio control"],
  ["go_live", "Go live"], ["settings", "Settings"],
];
const scopeName = (s) => scopes.find(([v]) => v === s)?.[1] ?? s;

function stateOf(key) {
  if (key.revoked_at !== null) return ["idle", "Revoked"];
  if (key.expires_at !== null && key.expires_at <= Date.now()) return ["warn", "Expired"];
  return ["ok", "Active"];
}

function CreateForm({ onCreated }) {
  const [name, setName] = useState("");
  const [chosen, setChosen] = useState(["read_only"]);
  const [expires, setExpires] = useState("");
  const create = useAction();
  const placed = placeError(create.error, [
    [/name/, "name"],
    [/scope/, "scopes"],
    [/Expiry/, "expires"],
  ], ["name", "scopes", "expires_at"]);
  const submit = async (e) => {
    e.preventDefault();
    const body = { name, scopes: chosen, expires_at: expires ? new Date(expires).getTime() : null };
    const made = await create.run(() => call("createApiKey", { body }));
    if (made) {
      setName("");
      onCreated(made);
    }
  };
  return html`<form onSubmit=${submit} novalidate aria-label="New API key">
    <div class="fields">
      <${TextField} label="Name" value=${name} onValue=${setName} error=${placed.fields.name}
        help="What uses it, like Stream Deck. Up to 60 characters." />
      <${TextField} label="Expires (optional)" type="datetime-local" value=${expires} onValue=${setExpires}
        error=${placed.fields.expires} help="At most 5 years ahead; empty: never." />
      <${CheckGroup} legend="What it may do" values=${chosen} options=${scopes} onValue=${setChosen}
        error=${placed.fields.scopes} />
    </div>
    <${ErrorMessage} error=${placed.form} />
    <div class="actions"><button type="submit" class="primary" disabled=${create.busy}>Make the key</button></div>
  </form>`;
}

// The key's text, shown this once.
function NewKey({ created, onClose }) {
  return html`<div class="message ok" role="status">
    <strong>${created.key.name}: copy the key now. Corvalith won't show it again.</strong>
    <div class="field wide">
      <label for="new-key">The key</label>
      <div class="row">
        <input id="new-key" class="secret" readonly value=${created.token} onFocus=${(e) => e.currentTarget.select()} />
        <${CopyButton} text=${created.token} what="the key" />
      </div>
      <span class="help">Send it as the header Authorization: Bearer followed by the key, to ${apiBase}/api/v1.</span>
    </div>
    <div class="actions"><button type="button" onClick=${onClose}>I've copied it</button></div>
  </div>`;
}

function KeyRow({ keyRecord, onRevoked }) {
  const revoke = useAction();
  const [tone, text] = stateOf(keyRecord);
  return html`<tr>
    <td>${keyRecord.name}</td>
    <td class="mono">${keyRecord.prefix}</td>
    <td>${keyRecord.scopes.map(scopeName).join(", ")}</td>
    <td>${when(keyRecord.created_at)}</td>
    <td>${keyRecord.expires_at === null ? "Never" : when(keyRecord.expires_at)}</td>
    <td>${keyRecord.last_used_at === null ? "Not yet" : when(keyRecord.last_used_at)}</td>
    <td><${Pill} tone=${tone}>${text}<//></td>
    <td>${keyRecord.revoked_at === null ? html`<${ConfirmButton} label="Revoke" what=${keyRecord.name}
      question="It stops working at once." yes="Revoke" onConfirm=${async () => {
        if (await revoke.run(() => call("revokeApiKey", { params: { id: keyRecord.id } })) !== undefined) onRevoked();
      }} />` : null}
      <${ErrorMessage} error=${revoke.error} /></td>
  </tr>`;
}

export default function ApiKeys() {
  const [view, setView] = useState(null);
  const [created, setCreated] = useState(null);
  const load = useAction();
  const refresh = () => load.run(async () => setView(await call("listApiKeys")));
  useEffect(() => {
    refresh();
  }, []);
  useReady("api-keys", view !== null || load.error !== null);
  return html`<${Page} title="API keys" intro="Keys let scripts and button panels on this computer use Corvalith's API, limited to what you allow.">
    <div class="stack">
      <${Card} title="New key" id="new-key-card">
        ${created ? html`<${NewKey} created=${created} onClose=${() => setCreated(null)} />`
          : html`<${CreateForm} onCreated=${(made) => {
            setCreated(made);
            refresh();
          }} />`}
      <//>
      <${Card} title="Keys" id="keys">
        <${ErrorMessage} error=${load.error} />
        ${view && view.keys.length === 0 ? html`<p class="muted">No key yet.</p>` : null}
        ${view && view.keys.length ? html`<div class="table-wrap"><table>
          <caption class="sr-only">API keys, newest first</caption>
          <thead><tr><th scope="col">Name</th><th scope="col">Begins with</th><th scope="col">May do</th><th scope="col">Made</th>
            <th scope="col">Expires</th><th scope="col">Last used</th><th scope="col">State</th><th scope="col">Actions</th></tr></thead>
          <tbody>${view.keys.map((k) => html`<${KeyRow} key=${k.id} keyRecord=${k} onRevoked=${refresh} />`)}</tbody>
        </table></div>` : null}
      <//>
      <${Card} title="Recent use" id="audit">
        <div class="actions"><button type="button" class="small" onClick=${refresh} disabled=${load.busy}>Refresh</button></div>
        ${view && view.audit.length === 0 ? html`<p class="muted">No key has been used yet.</p>` : null}
        ${view && view.audit.length ? html`<div class="table-wrap"><table>
          <caption class="sr-only">The latest uses of API keys, newest first</caption>
          <thead><tr><th scope="col">When</th><th scope="col">Key</th><th scope="col">Request</th><th scope="col">Answer</th></tr></thead>
          <tbody>${view.audit.map((a) => html`<tr key=${a.id}>
            <td>${when(a.at)}</td><td>${a.key_name}</td><td class="mono">${a.method} ${a.path}</td><td>${a.status}</td>
          </tr>`)}</tbody>
        </table></div>` : null}
      <//>
    </div>
  <//>`;
}
