// My links: your channels, socials, schedule and custom links, which overlay
// pages show. Only changed members are sent; the answer says what overlays
// will show, filled in from connected accounts where a link is empty.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, ErrorMessage, OkMessage, Page, TextArea, TextField, useReady } from "../../lib/components.js";
import { useDocumentForm } from "../../lib/document_form.js";

const linkFields = [
  ["twitch", "Twitch"], ["youtube", "YouTube"], ["kick", "Kick"], ["facebook", "Facebook"], ["discord", "Discord"],
  ["instagram", "Instagram"], ["x", "X"], ["tiktok", "TikTok"], ["website", "Website"],
];

function draftOf(links) {
  const d = { schedule_text: links.schedule_text ?? "", custom: links.custom.map((c) => ({ ...c })) };
  for (const [k] of linkFields) d[k] = links[k] ?? "";
  return d;
}

// The members that differ from what is saved; an emptied text is unset.
function changesOf(draft, saved) {
  const change = {};
  for (const k of [...linkFields.map(([k]) => k), "schedule_text"]) {
    const value = draft[k] === "" ? null : draft[k];
    if (value !== (saved[k] ?? null)) change[k] = value;
  }
  if (JSON.stringify(draft.custom) !== JSON.stringify(saved.custom)) change.custom = draft.custom;
  return change;
}

function Resolved({ resolved }) {
  const rows = linkFields.filter(([k]) => resolved[k]).map(([k, label]) => [label, resolved[k]]);
  return html`<${Card} title="What overlays show" id="resolved">
    ${rows.length || resolved.custom.length ? html`<dl class="facts">
      ${rows.map(([label, value]) => html`<dt>${label}</dt><dd>${typeof value === "string" ? value : JSON.stringify(value)}</dd>`)}
      ${resolved.custom.map((c) => html`<dt>${c.label}</dt><dd>${c.value ?? c.url ?? ""}</dd>`)}
    </dl>` : html`<p class="muted">Nothing yet: add a link above.</p>`}
    ${resolved.next_stream_at ? html`<p>Next stream: ${new Date(resolved.next_stream_at).toLocaleString()}</p>` : null}
  <//>`;
}

export default function Links() {
  const { saved, draft, setDraft, read, save, store } = useDocumentForm("readLinks", draftOf);
  useReady("links", saved !== null || read.error !== null);
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const setCustom = (i, key) => (value) => setDraft((d) => ({ ...d, custom: d.custom.map((c, j) => (j === i ? { ...c, [key]: value } : c)) }));
  const placed = placeError(save.error, [
    ...linkFields.map(([k]) => [new RegExp(`^${k}:`), k]),
    [/^schedule_text:/, "schedule_text"],
    [/^custom/, "custom"],
  ], []);
  const submit = (e) => {
    e.preventDefault();
    store(() => call("changeLinks", { body: changesOf(draft, saved) }));
  };
  return html`<${Page} title="My links" intro="Your channels and socials, for overlays and chat.">
    <${ErrorMessage} error=${read.error} />
    ${draft ? html`<div class="stack">
      <form onSubmit=${submit} novalidate aria-label="My links">
        <${Card} title="Links" id="links">
          <p class="muted">An address or a handle each. Twitch, YouTube, Kick and Facebook left empty show the connected
            account's.</p>
          <div class="fields">
            ${linkFields.map(([k, label]) => html`<${TextField} label=${label} value=${draft[k]} onValue=${set(k)} error=${placed.fields[k]} />`)}
            <${TextArea} label="Schedule" value=${draft.schedule_text} onValue=${set("schedule_text")} wide
              error=${placed.fields.schedule_text} help="Free text, like Tuesdays and Fridays at 8 pm." />
          </div>
        <//>
        <${Card} title="Custom links" id="custom">
          ${draft.custom.length === 0 ? html`<p class="muted">None yet.</p>` : null}
          ${draft.custom.map((c, i) => html`<div class="row">
            <${TextField} label=${`Label ${i + 1}`} value=${c.label} onValue=${setCustom(i, "label")} />
            <${TextField} label=${`Address ${i + 1}`} value=${c.value} onValue=${setCustom(i, "value")} />
            <button type="button" class="small" aria-label=${`Remove custom link ${i + 1}`}
              onClick=${() => setDraft((d) => ({ ...d, custom: d.custom.filter((_, j) => j !== i) }))}>Remove</button>
          </div>`)}
          ${placed.fields.custom ? html`<p class="field"><span class="error">${placed.fields.custom}</span></p>` : null}
          <div class="actions">
            <button type="button" onClick=${() => setDraft((d) => ({ ...d, custom: [...d.custom, { label: "", value: "" }] }))}>
              Add a custom link</button>
          </div>
        <//>
        <${ErrorMessage} error=${placed.form} />
        <div class="actions">
          <button type="submit" class="primary" disabled=${save.busy}>Save the links</button>
          ${save.done ? html`<${OkMessage}>Saved; overlays show them now.<//>` : null}
        </div>
      </form>
      <${Resolved} resolved=${saved.resolved} />
    </div>` : null}
  <//>`;
}
