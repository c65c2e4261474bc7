// The stream info card on the show page: what each platform takes and what it
// needs first, a title, category, tags and language put on the platforms at
// once with what each one said, the category picked from a platform's search
// or looked up everywhere, and the presets saved, used and deleted.
import { html, useState } from "../../lib/html.js";
import { ApiError, call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckGroup, ConfirmButton, ErrorMessage, OkMessage, Pill, SelectField, TextField, useAction, when,
} from "../../lib/components.js";

const labels = { twitch: "Twitch", youtube: "YouTube", kick: "Kick", facebook: "Facebook" };
const platformChoices = [["twitch", "Twitch"], ["youtube", "YouTube"], ["kick", "Kick"]];
const rules = [[/^title:/, "title"], [/^category:/, "category"], [/^tags:/, "tags"], [/^language:/, "language"],
  [/^name:|preset called/, "name"], [/^platforms:|isn't a platform/, "platforms"]];
const empty = { title: "", category: "", ids: {}, tags: "", language: "" };

function draftOf(info) {
  return {
    title: info.title ?? "", category: info.category?.name ?? "", ids: info.category?.ids ?? {},
    tags: (info.tags ?? []).join(", "), language: info.language ?? "",
  };
}

// Only what is filled in: a field left empty keeps the platform's own.
function infoOf(d) {
  const info = {};
  if (d.title.trim() !== "") info.title = d.title;
  if (d.category.trim() !== "") info.category = { name: d.category, ids: d.ids };
  if (d.tags.trim() !== "") info.tags = d.tags.split(",").map((t) => t.trim()).filter((t) => t !== "");
  if (d.language.trim() !== "") info.language = d.language.trim();
  return info;
}

function Results({ results }) {
  return html`<ul class="plain">${results.map((r) => html`<li key=${r.platform}>
    <${Pill} tone=${r.ok ? (r.waiting ? "warn" : "ok") : "bad"}>${labels[r.platform]}<//>
    ${" "}${r.ok ? (r.waiting ? "Waits for your next YouTube broadcast." : `Took ${r.applied.join(", ") || "nothing new"}.`) : r.error?.message}
    ${r.skipped.length ? html` <span class="muted">(${r.skipped.join("; ")})</span>` : null}
  </li>`)}</ul>`;
}

function CategoryPicker({ draft, setDraft }) {
  const [platform, setPlatform] = useState("twitch");
  const [hits, setHits] = useState(null);
  const [everywhere, setEverywhere] = useState(null);
  const search = useAction();
  const q = draft.category;
  const find = () => search.run(async () => {
    setEverywhere(null);
    setHits((await call("searchCategories", { query: { platform, q } })).items);
  });
  const lookUp = () => search.run(async () => {
    setHits(null);
    setEverywhere((await call("categoriesEverywhere", { query: { q } })).items);
  });
  const pick = (hit) => {
    setDraft((d) => ({ ...d, category: hit.name, ids: { ...d.ids, [platform]: hit.id } }));
    setHits(null);
  };
  return html`<div class="field wide">
    <div class="actions">
      <${SelectField} label="Search on" value=${platform} onValue=${setPlatform} options=${platformChoices} />
      <button type="button" disabled=${search.busy} onClick=${find}>Search categories</button>
      <button type="button" disabled=${search.busy} onClick=${lookUp}>Check every platform</button>
    </div>
    <${ErrorMessage} error=${search.error} />
    ${hits ? (hits.length ? html`<ul class="plain" aria-label="Categories found">${hits.map((h) => html`<li key=${h.id}>
      <button type="button" class="small" onClick=${() => pick(h)}>Use ${h.name}</button></li>`)}</ul>`
      : html`<p class="muted">${labels[platform]} found nothing.</p>`) : null}
    ${everywhere ? html`<ul class="plain" aria-label="The category on each platform">${everywhere.map((e) => html`<li key=${e.platform}>
      <strong>${labels[e.platform]}</strong>: ${e.name ?? ""}${e.name && e.note ? " · " : ""}${e.note ?? ""}</li>`)}</ul>` : null}
  </div>`;
}

export default function StreamInfo({ view, setView }) {
  const [draft, setDraft] = useState(empty);
  const [targets, setTargets] = useState([]);
  const [name, setName] = useState("");
  const [results, setResults] = useState(null);
  const apply = useAction();
  const keep = useAction();
  const remove = useAction();
  const change = useAction();
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const reload = async () => setView(await call("readStreamInfo"));
  const send = (info) => apply.run(async () => {
    setResults(null);
    const body = { info };
    if (targets.length) body.platforms = targets;
    try {
      const answer = await call("applyStreamInfo", { body });
      setResults(answer.results);
      return answer;
    } catch (e) {
      // Nobody took it: the refusal still says what each platform said.
      if (e instanceof ApiError && Array.isArray(e.body?.results)) setResults(e.body.results);
      throw e;
    } finally {
      await reload();
    }
  });
  const save = () => keep.run(async () => {
    const preset = await call("makePreset", { body: { name, info: infoOf(draft) } });
    setName("");
    await reload();
    return preset;
  });
  // The fields above into a saved preset, under the name typed or its own.
  const replace = (p) => change.run(async () => {
    const saved = await call("replacePreset", { params: { id: p.id }, body: { name: name.trim() ? name : p.name, info: infoOf(draft) } });
    setName("");
    await reload();
    return saved;
  });
  const errors = placeError(apply.error ?? keep.error ?? change.error, rules, ["title", "category", "tags", "language", "name"]);
  return html`<${Card} title="Stream info" id="stream-info">
    ${view ? html`<ul class="plain" aria-label="Platforms">${view.platforms.map((p) => html`<li key=${p.platform}>
      <${Pill} tone=${p.can_edit ? "ok" : "idle"}>${labels[p.platform]}<//> ${p.can_edit ? "Ready." : p.needs}</li>`)}</ul>` : null}
    <form onSubmit=${(e) => { e.preventDefault(); send(infoOf(draft)); }} novalidate aria-label="Stream info">
      <div class="fields">
        <${TextField} label="Title" value=${draft.title} onValue=${set("title")} error=${errors.fields.title} wide
          help="Up to 140 characters. Empty fields keep what the platform has." />
        <${TextField} label="Category" value=${draft.category} onValue=${(v) => setDraft((d) => ({ ...d, category: v, ids: {} }))}
          error=${errors.fields.category} />
        <${CategoryPicker} draft=${draft} setDraft=${setDraft} />
        <${TextField} label="Tags" value=${draft.tags} onValue=${set("tags")} error=${errors.fields.tags}
          help="Up to 10, split by commas." />
        <${TextField} label="Language" value=${draft.language} onValue=${set("language")} error=${errors.fields.language}
          help="Two letters, like en." maxlength="2" />
        <${CheckGroup} legend="Put it on" values=${targets} onValue=${setTargets} options=${platformChoices}
          error=${errors.fields.platforms} help="None ticked: every connected platform." />
      </div>
      <div class="actions">
        <button type="submit" class="primary" disabled=${apply.busy}>Put it on the platforms</button>
        ${apply.busy ? html`<span role="status">Sending…</span>` : null}
      </div>
    </form>
    ${results ? html`<${Results} results=${results} />` : null}
    <${ErrorMessage} error=${errors.form} />
    <div class="fields">
      <${TextField} label="Preset name" value=${name} onValue=${setName} error=${errors.fields.name}
        help="Saves the fields above, 60 characters at most." />
    </div>
    <div class="actions">
      <button type="button" disabled=${keep.busy} onClick=${save}>Save as a preset</button>
      ${keep.done?.id ? html`<${OkMessage}>Saved the preset ${keep.done.name}.<//>` : null}
      ${change.done?.id ? html`<${OkMessage}>Changed the preset ${change.done.name}.<//>` : null}
    </div>
    ${view?.presets.length ? html`<h3>Presets</h3><ul class="plain" aria-label="Presets">${view.presets.map((p) => html`<li key=${p.id} class="row">
      <span><strong>${p.name}</strong>${p.info.title ? ` · ${p.info.title}` : ""}</span>
      <span class="actions">
        <button type="button" class="small" aria-label=${`Use the preset ${p.name}`} onClick=${() => setDraft(draftOf(p.info))}>Use</button>
        <button type="button" class="small" aria-label=${`Save the fields into it: the preset ${p.name}`} disabled=${change.busy}
          onClick=${() => replace(p)}>Save the fields into it</button>
        <button type="button" class="small" aria-label=${`Put it on the platforms: the preset ${p.name}`} disabled=${apply.busy}
          onClick=${() => send(p.info)}>Put it on</button>
        <${ConfirmButton} label="Delete" what=${`the preset ${p.name}`} question=${`Delete the preset ${p.name}?`} yes="Delete"
          onConfirm=${() => remove.run(async () => { await call("deletePreset", { params: { id: p.id } }); await reload(); })} />
      </span>
    </li>`)}</ul>` : null}
    <${ErrorMessage} error=${remove.error} />
    ${view?.last ? html`<p class="muted">Last put on the platforms ${when(view.last.at)}${view.last.info.title ? `: “${view.last.info.title}”` : ""}.</p>` : null}
  <//>`;
}
