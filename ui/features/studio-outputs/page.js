// Studio outputs: whether the output settings fit this computer's encoders, an
// encoder's own options, the virtual camera and the NDI network output switched on and off, a chapter mark
// in the running recording, a finished recording copied to MP4, and a search of a folder for the files the scene
// collection can no longer find. Every answer comes from the Studio of the
// desktop app; without it the page says so.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { BrowseButton } from "../../lib/file_pick.js";
import {
  Card, CheckField, ErrorMessage, OkMessage, Page, Pill, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";
import { placeError } from "../../lib/field_errors.js";

// A name field sends nothing when left empty: the Studio then uses its own.
const named = (text) => (text === "" ? null : text);

const budgetLevels = {
  ok: ["ok", "Fits this computer"],
  limit: ["warn", "Near this computer's limit"],
  over: ["bad", "More than this computer can encode"],
  unknown: ["idle", "This computer's limit is unknown"],
};

const mpx = (v) => (v === null || v === undefined ? "—" : `${v} Mpx/s`);

function BudgetAnswer({ answer, id }) {
  const [tone, text] = budgetLevels[answer.level] ?? budgetLevels.unknown;
  return html`<div id=${id}>
    <p class="row"><${Pill} tone=${tone}>${text}<//></p>
    <dl class="facts">
      <dt>Stream</dt><dd>${mpx(answer.stream_mpx)}</dd>
      <dt>Recording and replay buffer</dt><dd>${mpx(answer.record_mpx)}</dd>
      <dt>This computer</dt><dd>${answer.budget_mpx === null ? "unknown" : mpx(answer.budget_mpx)}</dd>
    </dl>
    <p class="muted">${answer.shared ? "The recording shares the stream's encode."
      : `The recording is encoded apart: ${answer.why_not_shared}.`}</p>
  </div>`;
}

// A number field sends its number; anything else goes as typed, for the check to refuse.
const asNumber = (text) => (/^\d+$/.test(text.trim()) ? Number(text.trim()) : text);

function EncodeBudget() {
  const [current, setCurrent] = useState(null);
  const [currentError, setCurrentError] = useState(null);
  const [form, setForm] = useState({
    width: "1920", height: "1080", fps: "30", encoder: "hardware", record_quality: "stream",
    record_when_streaming: false, replay_when_streaming: false,
  });
  const check = useAction();
  useEffect(() => {
    call("readEncodeBudget").then(setCurrent, setCurrentError);
  }, []);
  const set = (key) => (value) => setForm({ ...form, [key]: value });
  const submit = (e) => {
    e.preventDefault();
    const settings = { ...form, width: asNumber(form.width), height: asNumber(form.height), fps: asNumber(form.fps) };
    check.run(() => call("checkEncodeBudget", { body: { settings } }));
  };
  const placed = placeError(check.error, [
    [/^width, height/, "width"], [/^fps/, "fps"], [/^encoder/, "encoder"], [/^record_quality/, "record_quality"],
  ]);
  return html`<${Card} title="Encode budget" id="encode-budget">
    <h3>Now</h3>
    ${current ? html`<${BudgetAnswer} answer=${current} id="budget-now" />` : null}
    <${ErrorMessage} error=${currentError} id="budget-now-error" />
    <h3>Output settings to check</h3>
    <form onSubmit=${submit} novalidate aria-label="Output settings to check">
      <div class="fields">
        <${TextField} label="Width" value=${form.width} onValue=${set("width")} error=${placed.fields.width}
          inputmode="numeric" help="Pixels, even, 320 to 7680." />
        <${TextField} label="Height" value=${form.height} onValue=${set("height")} inputmode="numeric"
          help="Pixels, even, 240 to 4320." />
        <${TextField} label="Frames per second" value=${form.fps} onValue=${set("fps")} error=${placed.fields.fps}
          inputmode="numeric" help="24, 25, 30, 48, 50, 60 or 120." />
        <${SelectField} label="Encoder" value=${form.encoder} onValue=${set("encoder")} error=${placed.fields.encoder}
          options=${[["hardware", "Hardware (graphics card)"], ["software", "Software (processor)"]]} />
        <${SelectField} label="Recording quality" value=${form.record_quality} onValue=${set("record_quality")}
          error=${placed.fields.record_quality}
          options=${[["stream", "Same as stream"], ["high", "High"], ["balanced", "Balanced"], ["lossless", "Lossless"]]} />
        <${CheckField} label="Record while streaming" checked=${form.record_when_streaming}
          onValue=${set("record_when_streaming")} />
        <${CheckField} label="Replay buffer while streaming" checked=${form.replay_when_streaming}
          onValue=${set("replay_when_streaming")} />
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${check.busy}>Check that it fits</button></div>
    </form>
    ${check.done && check.done !== true ? html`<${BudgetAnswer} answer=${check.done} id="budget-checked" />` : null}
    <${ErrorMessage} error=${placed.form} id="budget-check-error" />
  <//>`;
}

// An encoder's own options with the values picked so far; each pick asks the
// Studio again, which answers the options beside the values as they were sent.
function EncoderOptions() {
  const [encoder, setEncoder] = useState("obs_x264");
  const [answer, setAnswer] = useState(null);
  const act = useAction();
  const ask = (settings) => act.run(async () => {
    setAnswer(await call("readEncoderOptions", { params: { id: encoder.trim() }, body: { settings } }));
  });
  const submit = (e) => {
    e.preventDefault();
    ask({});
  };
  const pick = (key) => (value) => {
    const settings = { ...answer.values };
    if (value === "") delete settings[key];
    else settings[key] = value;
    ask(settings);
  };
  return html`<${Card} title="Encoder options" id="encoder-options">
    <form onSubmit=${submit} novalidate aria-label="Encoder options">
      <div class="fields">
        <${TextField} label="Encoder" value=${encoder} onValue=${setEncoder}
          help="Its id in the Studio's list, like obs_x264." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Show its options</button></div>
    </form>
    ${answer && answer.options.length === 0 ? html`<p class="muted" id="encoder-no-options">This encoder has no options of its own.</p>` : null}
    ${answer && answer.options.length > 0 ? html`<div class="fields" id="encoder-option-fields">
      ${answer.options.map((o) => html`<${SelectField} key=${o.key} label=${o.label} help=${o.help}
        value=${answer.values[o.key] ?? ""} onValue=${pick(o.key)}
        options=${[["", o.default ? `Default (${o.default})` : "Off"], ...o.choices.map((c) => [c, c])]} />`)}
    </div>` : null}
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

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
      ${state?.active && !state.every_app ? html`<span class="muted">Only programs that read Corvalith's camera directly see it.</span>` : null}</p>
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

// The loopback camera other programs list among their cameras; setting it up
// asks the system for consent, so the answer can take a while.
function CameraForEveryApp() {
  const [setup, setSetup] = useState(null);
  const action = useAction();
  useEffect(() => {
    action.run(() => call("readCameraSetup")).then((now) => now && setSetup(now));
  }, []);
  const change = async (everyApp) => {
    const now = await action.run(() => call("setupCamera", { body: { every_app: everyApp } }));
    if (now) setSetup(now);
  };
  const card = (body) => html`<${Card} title="The camera for every program" id="camera-every-app">${body}<//>`;
  if (!setup) return card(html`<${ErrorMessage} error=${action.error} />`);
  const said = setup.every_app_on ? "Every program on this computer can pick the camera."
    : setup.every_app_possible ? "Only programs that read Corvalith's camera directly see it now."
      : "A camera every program sees needs the v4l2loopback module (the v4l2loopback-dkms package).";
  return card(html`
    <p class="muted" id="camera-every-app-state">${said}</p>
    <div class="actions">
      ${setup.every_app_on
        ? html`<button type="button" disabled=${action.busy} onClick=${() => change(false)}>Take it away from other programs</button>`
        : html`<button type="button" disabled=${action.busy || !setup.every_app_possible} onClick=${() => change(true)}>Set it up for every program</button>`}
    </div>
    ${action.busy ? html`<p class="muted">Waiting for your consent…</p>` : null}
    <${ErrorMessage} error=${action.error} />`);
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

// A finished recording copied into an MP4 beside it, without encoding it again; the copy runs on after the answer.
function Remux() {
  const [file, setFile] = useState("");
  const action = useAction();
  const remux = (e) => {
    e.preventDefault();
    action.run(() => call("remuxRecording", { body: { file: file.trim() } }));
  };
  const placed = placeError(action.error, [[/^file:/, "file"]], ["file"]);
  return html`<${Card} title="Remux to MP4" id="remux">
    <form onSubmit=${remux} novalidate aria-label="Remux to MP4">
      <div class="fields">
        <${TextField} label="Recording" value=${file} onValue=${setFile} wide error=${placed.fields.file}
          help="The whole path of an MKV, FLV, TS, MOV or MP4 recording." />
        <${BrowseButton} kind="file" filter="Recordings (*.mkv *.flv *.ts *.mov *.mp4)" label="the recording"
          onPath=${setFile} />
      </div>
      <div class="actions"><button type="submit" disabled=${action.busy}>Remux</button></div>
    </form>
    ${action.done?.to ? html`<${OkMessage}>Writing ${action.done.to}.<//>` : null}
    <${ErrorMessage} error=${placed.form} />
  <//>`;
}

// The listed entries whose files were found: each pointed at its new place, one at a time.
async function relinkFound(found) {
  const listed = await call("listMissingFiles");
  const moved = listed.filter((entry) => Object.hasOwn(found, entry.path));
  for (const entry of moved) {
    await call("relinkMissingFile", { body: { ...entry, to: found[entry.path] } });
  }
  return moved.length;
}

function MissingFiles() {
  const [folder, setFolder] = useState("");
  const action = useAction();
  const relink = useAction();
  const search = (e) => {
    e.preventDefault();
    relink.setDone(null);
    action.run(() => call("searchMissingFiles", { body: { folder } }));
  };
  const found = action.done ? Object.entries(action.done.found) : null;
  const pointed = relink.done === null ? null : relink.done === true ? 0 : relink.done;
  return html`<${Card} title="Missing files" id="missing-files">
    <form onSubmit=${search} novalidate aria-label="Missing files">
      <div class="fields">
        <${TextField} label="Folder to search" value=${folder} onValue=${setFolder} wide
          help="A whole folder path. Its folders are searched 8 levels deep for files of the same name." />
        <${BrowseButton} kind="folder" label="the folder to search" onPath=${setFolder} />
      </div>
      <div class="actions"><button type="submit" disabled=${action.busy}>Search</button></div>
    </form>
    ${found && found.length === 0 ? html`<p class="muted" id="missing-none">None of the missing files are in that folder.</p>` : null}
    ${found && found.length > 0 ? html`<ul id="missing-found">${found.map(([was, now]) =>
      html`<li><code>${was}</code> is at <code>${now}</code></li>`)}</ul>
      <div class="actions">
        <button type="button" disabled=${relink.busy || pointed !== null}
          onClick=${() => relink.run(() => relinkFound(action.done.found))}>Use the files found</button>
        ${pointed !== null ? html`<${OkMessage}>${pointed === 1 ? "1 file of the collection points"
          : `${pointed} files of the collection point`} to its new place.<//>` : null}
      </div>` : null}
    <${ErrorMessage} error=${relink.error} />
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

export default function StudioOutputs() {
  useReady("studio-outputs", true);
  return html`<${Page} title="Studio outputs"
      intro="Check that the output settings fit this computer, see an encoder's own options, send the Studio's picture to other apps and the network, mark chapters in a recording, remux a recording to MP4, and find moved files.">
    <div class="stack">
      <${EncodeBudget} />
      <${EncoderOptions} />
      <${VirtualCamera} />
      <${CameraForEveryApp} />
      <${NdiOutput} />
      <${Chapter} />
      <${Remux} />
      <${MissingFiles} />
    </div>
  <//>`;
}
