// Studio outputs: the virtual camera and the NDI network output switched on
// and off, a chapter mark in the running recording, and a search of a folder
// for the files the scene collection can no longer find. Every answer comes
// from the Studio of the desktop app; without it the page says so.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, Page, Pill, TextField, useAction, useReady } from "../../lib/components.js";

// A name field sends nothing when left empty: the Studio then uses its own.
const named = (text) => (text === "" ? null : text);

function VirtualCamera() {
  const [source, setSource] = useState("");
  const [state, setState] = useState(null);
  const action = useAction();
  const set = async (on) => {
    const now = await action.run(() => call("setVirtualCamera", { body: on ? { on, source: named(source) } : { on } }));
    if (now) setState(now);
  };
  return html`<${Card} title="Virtual camera" id="virtual-camera">
    <p class="row">${state?.active ? html`<${Pill} tone="ok">On<//>` : html`<${Pill} tone="idle">Off<//>`}
      ${state?.active && !state.every_app ? html`<span class="muted">Only apps that use older cameras see it.</span>` : null}</p>
    <div class="fields">
      <${TextField} label="Show only this scene or source" value=${source} onValue=${setSource}
        help="Leave empty to show the program." />
    </div>
    <div class="actions">
      <button type="button" class="primary" disabled=${action.busy} onClick=${() => set(true)}>Start the camera</button>
      <button type="button" disabled=${action.busy} onClick=${() => set(false)}>Stop the camera</button>
    </div>
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

function NdiOutput() {
  const [name, setName] = useState("");
  const [state, setState] = useState(null);
  const action = useAction();
  const set = async (on) => {
    const now = await action.run(() => call("setNdiOutput", { body: on ? { on, name: named(name) } : { on } }));
    if (now) setState(now);
  };
  return html`<${Card} title="NDI output" id="ndi-output">
    <p class="row">${state?.active ? html`<${Pill} tone="ok">Sending as ${state.name}<//>` : html`<${Pill} tone="idle">Off<//>`}</p>
    <div class="fields">
      <${TextField} label="Source name on the network" value=${name} onValue=${setName}
        help="Leave empty for Corvalith. Needs the NDI runtime on this computer." />
    </div>
    <div class="actions">
      <button type="button" class="primary" disabled=${action.busy} onClick=${() => set(true)}>Start NDI</button>
      <button type="button" disabled=${action.busy} onClick=${() => set(false)}>Stop NDI</button>
    </div>
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

function Chapter() {
  const [name, setName] = useState("");
  const action = useAction();
  const add = (e) => {
    e.preventDefault();
    action.run(() => call("addChapter", { body: { name } }));
  };
  return html`<${Card} title="Chapters" id="chapter">
    <form onSubmit=${add} novalidate aria-label="Chapters">
      <div class="fields">
        <${TextField} label="Chapter title" value=${name} onValue=${setName}
          help="Up to 100 characters. Empty: the recording numbers it. MP4 and MOV recordings keep chapters." />
      </div>
      <div class="actions">
        <button type="submit" disabled=${action.busy}>Add a chapter here</button>
        ${action.done ? html`<${OkMessage}>Chapter added.<//>` : null}
      </div>
    </form>
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

function MissingFiles() {
  const [folder, setFolder] = useState("");
  const action = useAction();
  const search = (e) => {
    e.preventDefault();
    action.run(() => call("searchMissingFiles", { body: { folder } }));
  };
  const found = action.done ? Object.entries(action.done.found) : null;
  return html`<${Card} title="Missing files" id="missing-files">
    <form onSubmit=${search} novalidate aria-label="Missing files">
      <div class="fields">
        <${TextField} label="Folder to search" value=${folder} onValue=${setFolder} wide
          help="A whole folder path. Its folders are searched 8 levels deep for files of the same name." />
      </div>
      <div class="actions"><button type="submit" disabled=${action.busy}>Search</button></div>
    </form>
    ${found && found.length === 0 ? html`<p class="muted" id="missing-none">None of the missing files are in that folder.</p>` : null}
    ${found && found.length > 0 ? html`<ul id="missing-found">${found.map(([was, now]) =>
      html`<li><code>${was}</code> is at <code>${now}</code></li>`)}</ul>` : null}
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

export default function StudioOutputs() {
  useReady("studio-outputs", true);
  return html`<${Page} title="Studio outputs"
      intro="Send the Studio's picture to other apps and the network, mark chapters in a recording, and find moved files.">
    <div class="stack">
      <${VirtualCamera} />
      <${NdiOutput} />
      <${Chapter} />
      <${MissingFiles} />
    </div>
  <//>`;
}
