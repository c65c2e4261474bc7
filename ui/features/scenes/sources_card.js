// The collection's sources, in use or not, with the scenes that show each; a
// source's filters listed, one added or another source's pasted, and its picture
// saved to a file.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, Pill, useAction } from "../../lib/components.js";
import { FilterAdd, FiltersFrom } from "./filter_forms.js";

function SourceRow({ source }) {
  const [filters, setFilters] = useState(null);
  const act = useAction();
  const params = { name: source.name };
  const showFilters = () => act.run(async () => setFilters(await call("listSourceFilters", { params })));
  const screenshot = () => act.run(async () => `Saved as ${(await call("saveSourceScreenshot", { params })).file}.`);
  return html`<li class="stack" data-source=${source.name}>
    <p class="row"><strong>${source.name}</strong> <span class="muted">${source.kind}</span>
      <span class="muted">${source.scenes.length ? `in ${source.scenes.join(", ")}` : "in no scene"}</span></p>
    <div class="actions">
      <button type="button" class="small" disabled=${act.busy} onClick=${showFilters}
        aria-label=${`Filters of ${source.name}`}>Filters</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${screenshot}
        aria-label=${`Screenshot of ${source.name}`}>Screenshot</button>
    </div>
    ${filters ? (filters.length === 0 ? html`<p class="muted">No filters.</p>`
      : html`<ul class="plain" aria-label=${`Filters of ${source.name}`}>${filters.map((f) => html`<li>${f.name}
          <span class="muted"> ${f.kind}</span> ${f.enabled ? html`<${Pill} tone="ok">On<//>` : html`<${Pill}>Off<//>`}</li>`)}</ul>`)
      : null}
    ${filters ? html`<${FilterAdd} source=${source.name} item=${null} onChanged=${showFilters} />
      <${FiltersFrom} source=${source.name} item=${null} onChanged=${showFilters} />` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </li>`;
}

// Read again when `items` (the scene shown) changes.
export function SourcesCard({ items }) {
  const [sources, setSources] = useState(null);
  const load = useAction();
  useEffect(() => { load.run(async () => setSources(await call("listSources"))); }, [items]);
  return html`<${Card} title="Sources" id="scene-sources">
    ${sources ? (sources.length === 0 ? html`<p class="muted">The collection has no sources.</p>`
      : html`<ul class="plain stack">${sources.map((s) => html`<${SourceRow} key=${s.name} source=${s} />`)}</ul>`) : null}
    <${ErrorMessage} error=${load.error} />
  <//>`;
}
