// The Studio's own library: its scene collections and its profiles, one of each
// in use. New ones (empty or a copy of the one in use), renames, deletes, the
// switch to another one, and a collection kept as a file and brought back.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ConfirmButton, ErrorMessage, OkMessage, Pill, TextField, useAction } from "../../lib/components.js";

const shelves = [
  { kind: "collections", title: "Scene collections", one: "scene collection" },
  { kind: "profiles", title: "Profiles", one: "profile" },
];

// File names keep letters, digits, "-" and "_"; the rest become "_".
const fileNameOf = (name) => `${name.replace(/[^A-Za-z0-9_-]+/g, "_") || "collection"}.json`;

function saveJson(value, fileName) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([JSON.stringify(value, null, 2)], { type: "application/json" }));
  link.download = fileName;
  link.click();
  // The download reads the address after this turn.
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function EntryRow({ shelf, entry, current, onChanged }) {
  const [renaming, setRenaming] = useState(false);
  const [name, setName] = useState(entry.name);
  const act = useAction();
  const params = { kind: shelf.kind, id: entry.id };
  const rename = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("renameLibraryEntry", { params, body: { name } });
      setRenaming(false);
      onChanged();
    });
  };
  const use = () => act.run(async () => {
    const answer = await call("makeLibraryEntryCurrent", { params: { kind: shelf.kind }, body: { id: entry.id } });
    onChanged(answer.note ?? null);
  });
  const remove = () => act.run(async () => {
    await call("deleteLibraryEntry", { params });
    onChanged();
  });
  const keep = () => act.run(async () => {
    saveJson(await call("exportLibraryEntry", { params }), fileNameOf(entry.name));
  });
  return html`<li class="stack" data-entry=${entry.id}>
    <div class="row">
      <strong>${entry.name}</strong>
      ${current ? html`<${Pill} tone="ok">In use<//>` : null}
      ${current ? null : html`<button type="button" class="small" disabled=${act.busy} onClick=${use}
        aria-label=${`Use ${entry.name}`}>Use</button>`}
      <button type="button" class="small" disabled=${act.busy} onClick=${() => setRenaming(!renaming)}
        aria-label=${`Rename ${entry.name}`}>Rename</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${keep}
        aria-label=${`Export ${entry.name}`}>Export</button>
      <${ConfirmButton} label="Delete" what=${entry.name} disabled=${act.busy}
        question=${`Delete the ${shelf.one} “${entry.name}”?`} yes="Delete" onConfirm=${remove} />
    </div>
    ${renaming ? html`<form class="row" onSubmit=${rename} novalidate aria-label=${`New name for ${entry.name}`}>
      <${TextField} label="New name" value=${name} onValue=${setName} />
      <button type="submit" class="small primary" disabled=${act.busy}>Save the name</button>
    </form>` : null}
    <${ErrorMessage} error=${act.error} />
  </li>`;
}

function NewEntry({ shelf, onChanged }) {
  const [name, setName] = useState("");
  const act = useAction();
  const make = (copy) => act.run(async () => {
    await call("createLibraryEntry", { params: { kind: shelf.kind }, body: { name, copy } });
    setName("");
    onChanged();
  });
  const submit = (e) => {
    e.preventDefault();
    make(false);
  };
  return html`<form class="stack" onSubmit=${submit} novalidate aria-label=${`New ${shelf.one}`}>
    <div class="fields"><${TextField} label=${`New ${shelf.one}'s name`} value=${name} onValue=${setName} /></div>
    <div class="actions">
      <button type="submit" disabled=${act.busy}>New, empty</button>
      <button type="button" disabled=${act.busy} onClick=${() => make(true)}>New, as a copy of the one in use</button>
    </div>
    <${ErrorMessage} error=${act.error} />
  </form>`;
}

// A collection file saved from here (or OBS's own) brought back as a new collection.
function ImportCollection({ onChanged }) {
  const [name, setName] = useState("");
  const [file, setFile] = useState(null);
  const [imported, setImported] = useState(null);
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      setImported(null);
      if (!file) throw new Error("Pick a scene collection file first.");
      let doc;
      try {
        doc = JSON.parse(await file.text());
      } catch {
        throw new Error("That file isn't a scene collection: it doesn't read as JSON.");
      }
      const answer = await call("importLibraryCollection", {
        params: { kind: "collections" }, body: { name: name.trim() || file.name.replace(/\.json$/i, ""), doc },
      });
      setImported(answer);
      onChanged();
    });
  };
  return html`<form class="stack" onSubmit=${submit} novalidate aria-label="Import a scene collection file">
    <div class="fields">
      <div class="field">
        <label for="library-import-file">Scene collection file</label>
        <input id="library-import-file" type="file" accept=".json,application/json"
          onChange=${(e) => setFile(e.target.files?.[0] ?? null)} />
      </div>
      <${TextField} label="Its name here" value=${name} onValue=${setName} help="Left empty: the file's name." />
    </div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Import and use it</button></div>
    <${ErrorMessage} error=${act.error} />
    ${imported ? html`<${OkMessage}>Imported as “${imported.name}”, now the scene collection in use.<//>` : null}
  </form>`;
}

function Shelf({ shelf, listing, onChanged }) {
  return html`<section class="stack" id=${`library-${shelf.kind}`} aria-label=${shelf.title}>
    <h3>${shelf.title}</h3>
    <ul class="plain stack">
      ${listing.list.map((entry) => html`<${EntryRow} key=${entry.id} shelf=${shelf} entry=${entry}
        current=${entry.id === listing.current} onChanged=${onChanged} />`)}
    </ul>
    <${NewEntry} shelf=${shelf} onChanged=${onChanged} />
    ${shelf.kind === "collections" ? html`<${ImportCollection} onChanged=${onChanged} />` : null}
  </section>`;
}

export function StudioLibrary() {
  const [listings, setListings] = useState(null);
  const [note, setNote] = useState(null);
  const load = useAction();
  const read = () => load.run(async () => {
    setListings(await Promise.all(shelves.map((s) => call("listLibrary", { params: { kind: s.kind } }))));
  });
  useEffect(() => {
    read();
  }, []);
  const changed = (remark = null) => {
    setNote(remark);
    read();
  };
  return html`<${Card} title="Scene collections and profiles" id="studio-library">
    <p class="muted">The Studio uses one scene collection and one profile at a time. Switching is refused while it streams or records.</p>
    <${ErrorMessage} error=${load.error} />
    ${note ? html`<p role="status">${note}</p>` : null}
    ${listings ? shelves.map((s, i) => html`<${Shelf} key=${s.kind} shelf=${s} listing=${listings[i]} onChanged=${changed} />`) : null}
  <//>`;
}
