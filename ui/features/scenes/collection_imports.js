// Other programs' scene collections: those OBS and Streamlabs keep on this
// computer, what one holds and what wouldn't come across, and its import as a
// new Studio collection, which the Studio then opens.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, useAction } from "../../lib/components.js";

const programs = [
  { key: "obs", label: "OBS", list: "listObsCollections", preview: "previewObsCollection", take: "importObsCollection" },
  {
    key: "streamlabs", label: "Streamlabs", list: "listStreamlabsCollections", preview: "previewStreamlabsCollection",
    take: "importStreamlabsCollection",
  },
];

const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;

function Notes({ title, notes, total }) {
  if (total === 0) return null;
  return html`<div class="stack">
    <p><strong>${title}</strong>${total > notes.length ? ` (the first ${notes.length} of ${total})` : ""}</p>
    <ul class="plain">${notes.map((n) => html`<li>${n.name} <span class="muted">${n.kind}</span>: ${n.reason}</li>`)}</ul>
  </div>`;
}

function Preview({ preview, program, onImported }) {
  const act = useAction();
  const take = () => act.run(async () => onImported(await call(program.take, { body: { id: preview.id } })));
  const more = preview.truncated_scenes > 0 ? `, and ${preview.truncated_scenes} more` : "";
  return html`<div class="stack" data-preview=${preview.id}>
    <p>${count(preview.scenes, "scene", "scenes")}, ${count(preview.sources, "source", "sources")}, ${count(preview.web_pages, "web page", "web pages")}.</p>
    ${preview.scene_names.length > 0 ? html`<p>Scenes: ${preview.scene_names.join(", ")}${more}.</p>` : null}
    ${preview.missing.length > 0 ? html`<p>The Studio has no sources of these kinds: ${preview.missing.join(", ")}.</p>` : null}
    ${preview.blocked_pages.length > 0 ? html`<p>Web pages left out: ${preview.blocked_pages.join(", ")}.</p>` : null}
    <${Notes} title="Devices to pick again" notes=${preview.device_resets} total=${preview.device_resets_total} />
    <${Notes} title="What won't come across" notes=${preview.skipped} total=${preview.skipped_total} />
    <div class="actions">
      <button type="button" class="primary" disabled=${act.busy} onClick=${take}>Import as a new collection</button>
    </div>
    <${ErrorMessage} error=${act.error} />
  </div>`;
}

function ProgramCollections({ program, list }) {
  const [preview, setPreview] = useState(null);
  const [imported, setImported] = useState(null);
  const act = useAction();
  const look = (id) => act.run(async () => {
    setImported(null);
    setPreview(await call(program.preview, { body: { id } }));
  });
  const done = (answer) => {
    setPreview(null);
    setImported(answer);
  };
  return html`<section class="stack" id=${`${program.key}-collections`} aria-label=${`${program.label}'s scene collections`}>
    <h3>${program.label}</h3>
    ${list.length === 0 ? html`<p class="muted">${program.label} keeps no scene collections on this computer.</p>` : html`<ul class="plain stack">
      ${list.map((c) => html`<li class="row" data-collection=${c.id}>
        <strong>${c.name}</strong>
        <span class="muted">${count(c.scenes, "scene", "scenes")}, ${count(c.sources, "source", "sources")}</span>
        <button type="button" class="small" disabled=${act.busy} onClick=${() => look(c.id)}
          aria-label=${`Preview ${c.name}`}>Preview</button>
      </li>`)}
    </ul>`}
    <${ErrorMessage} error=${act.error} />
    ${preview ? html`<${Preview} key=${preview.id} preview=${preview} program=${program} onImported=${done} />` : null}
    ${imported ? html`<${OkMessage}>Imported as “${imported.name}”, now the Studio's scene collection.<//>` : null}
    ${imported?.note ? html`<p>${imported.note}</p>` : null}
  </section>`;
}

export function CollectionImports() {
  const [lists, setLists] = useState(null);
  const act = useAction();
  const find = () => act.run(async () => {
    const found = await Promise.all(programs.map((p) => call(p.list)));
    setLists(found);
  });
  return html`<${Card} title="Scene collections from OBS and Streamlabs" id="collection-imports">
    <p class="muted">Bring one of their scene collections in as a new Studio collection. Their own files stay as they are.</p>
    <div class="actions">
      <button type="button" disabled=${act.busy} onClick=${find}>Look on this computer</button>
    </div>
    <${ErrorMessage} error=${act.error} />
    ${lists ? programs.map((p, i) => html`<${ProgramCollections} key=${p.key} program=${p} list=${lists[i]} />`) : null}
  <//>`;
}
