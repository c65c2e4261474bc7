// The Scenes page's program side: a thumbnail of the scene shown, Studio Mode
// with its preview, the swap, the transition and its options, the fade to black, the six sound channels every
// scene plays, and what the scene plays as the mixer lists it, with its levels
// and where monitoring plays.
import { html, useEffect, useId, useRef, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckField, ErrorMessage, OkMessage, Pill, SelectField, TextField, useAction,
} from "../../lib/components.js";

// The whole scene as the Studio draws it, read again when the items change.
export function SceneThumbnail({ scene, items }) {
  const [picture, setPicture] = useState(null);
  const act = useAction();
  useEffect(() => {
    act.run(async () => setPicture(await call("readSceneThumbnail", { params: { scene }, query: { w: 256 } })));
  }, [scene, items]);
  return html`<${Card} title=${`How ${scene} looks`} id="scene-thumbnail">
    ${picture?.image ? html`<img class="thumb" data-thumbnail=${scene} src=${picture.image} alt=${`A thumbnail of ${scene}`} />`
      : picture ? html`<p class="muted">No picture of ${scene} yet.</p>` : null}
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// The T-bar: while dragged the transition stands part-way; let go past the
// middle, the preview goes on air, else the program stays. Moves are sent one at a
// time, the latest one winning, and the release only after them, so a late move
// never takes the bar up again; a move's refusal comes back with the release.
function TBar({ act, onChanged }) {
  const id = useId();
  const [at, setAt] = useState(0);
  const moves = useRef({ chain: Promise.resolve(), next: null });
  const move = (value) => {
    setAt(value);
    const m = moves.current;
    const queued = m.next !== null;
    m.next = value;
    if (queued) return;
    m.chain = m.chain.then(async () => {
      const sent = m.next;
      m.next = null;
      await call("moveTBar", { body: { at: sent } });
    }).catch(() => {});
  };
  const release = (value) => act.run(async () => {
    await moves.current.chain;
    try {
      await call("moveTBar", { body: { at: value, release: true } });
    } finally {
      setAt(0);
    }
    await onChanged();
    return value >= 0.5 ? "The T-bar took the preview on air." : "The T-bar went back: the program stays.";
  });
  return html`<div class="field">
    <label for=${id}>T-bar</label>
    <input id=${id} type="range" min="0" max="1" step="0.01" value=${at} disabled=${act.busy}
      onInput=${(e) => move(Number(e.currentTarget.value))}
      onChange=${(e) => release(Number(e.currentTarget.value))} />
  </div>`;
}

// Studio Mode: a preview beside the program, swapped in at once or sent on air
// with a transition, and its options; the whole
// program faded to black and back; and the program, or the multiview of every
// scene, in a projector window of its own.
export function ProgramCard({ state, onChanged }) {
  const [preview, setPreview] = useState("");
  const [quick, setQuick] = useState("");
  const [quickMs, setQuickMs] = useState("300");
  const act = useAction();
  const scenes = state?.scenes ?? [];
  const studioMode = state ? state.preview !== null : false;
  useEffect(() => setPreview(state?.preview ?? scenes[0]?.name ?? ""), [state]);
  const change = (work) => act.run(async () => {
    const said = await work();
    await onChanged();
    return said;
  });
  const toggleMode = () => change(async () => {
    await call("setStudioMode", { body: { on: !studioMode } });
    return studioMode ? "Studio Mode is off." : "Studio Mode is on: pick what the preview shows.";
  });
  const showInPreview = () => change(async () => {
    await call("setPreviewScene", { body: { scene: preview } });
    return `The preview shows ${preview}.`;
  });
  const swap = () => change(async () => {
    await call("swapStudioMode");
    return "The preview is on air.";
  });
  // The collection's own transition for the pair, or a quick one for this switch.
  const transition = () => change(async () => {
    await call("studioModeTransition", { body: quick === "" ? {} : { quick: { kind: quick, ms: Number(quickMs) } } });
    return `${state.preview} went on air; ${state.current ?? "the former program"} is in the preview.`;
  });
  const fade = () => change(async () => {
    const now = await call("fadeToBlack");
    return now.black ? "The program is black." : "The program is back.";
  });
  const placed = placeError(act.error, [[/^kind:/, "kind"], [/^ms:/, "ms"]]);
  const project = () => act.run(async () => {
    const opened = await call("openProjector", { body: { what: "program" } });
    return `Projector ${opened.id} shows what's on air.`;
  });
  const multiview = () => act.run(async () => {
    const opened = await call("openProjector", { body: { what: "multiview" } });
    return `Projector ${opened.id} shows the multiview.`;
  });
  const closeProjectors = () => act.run(async () => {
    await call("closeProjectors");
    return "The projectors are closed.";
  });
  return html`<${Card} title="Program" id="scene-program">
    <p class="row" data-program=${state?.current ?? ""}>
      On air: <strong>${state?.current ?? "nothing"}</strong>
      ${studioMode ? html`<${Pill}>Studio Mode, preview ${state.preview}<//>` : null}
      ${state?.black ? html`<${Pill} tone="idle">Black<//>` : null}
    </p>
    <div class="actions">
      <button type="button" disabled=${act.busy || !state} onClick=${toggleMode}>
        ${studioMode ? "Turn Studio Mode off" : "Turn Studio Mode on"}</button>
      <button type="button" disabled=${act.busy || !state} onClick=${fade}>
        ${state?.black ? "Back from black" : "Fade to black"}</button>
      <button type="button" disabled=${act.busy || !state} onClick=${project}>Projector</button>
      <button type="button" disabled=${act.busy || !state} onClick=${multiview}>Multiview</button>
      <button type="button" disabled=${act.busy} onClick=${closeProjectors}>Close the projectors</button>
    </div>
    ${studioMode ? html`<div class="fields">
        <${SelectField} label="Preview" value=${preview} onValue=${setPreview} options=${scenes.map((e) => [e.name, e.name])} />
      </div>
      <div class="actions">
        <button type="button" disabled=${act.busy} onClick=${showInPreview}>Show in the preview</button>
        <button type="button" class="primary" disabled=${act.busy} onClick=${swap}>Swap preview and program</button>
      </div>
      <div class="fields">
        <${SelectField} label="Transition to use" value=${quick} onValue=${setQuick} options=${quickKinds}
          error=${placed.fields.kind} />
        ${quick === "" || quick === "cut_transition" ? null : html`<${TextField} label="Its length (ms)" type="number"
          inputmode="numeric" value=${quickMs} onValue=${setQuickMs} error=${placed.fields.ms} help="0 to 20000." />`}
      </div>
      <div class="actions">
        <button type="button" class="primary" disabled=${act.busy} onClick=${transition}>Transition to the preview</button>
      </div>
      <div class="fields"><${TBar} act=${act} onChanged=${onChanged} /></div>
      <${StudioModeOptions} state=${state} onChanged=${onChanged} />` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  <//>`;
}

const quickKinds = [
  ["", "The scene's own"], ["cut_transition", "Cut"], ["fade_transition", "Fade"], ["corvalith_move", "Move"],
  ["wipe_transition", "Luma wipe"], ["swipe_transition", "Swipe"], ["slide_transition", "Slide"],
  ["obs_stinger_transition", "Stinger"], ["fade_to_color_transition", "Fade to colour"],
];

// Before the collection holds any, Studio Mode starts with these.
const firstOptions = { swap: true, duplicate_scene: true, duplicate_sources: false, double_click: false };

// Studio Mode's four options, all sent each time with the one changed.
function StudioModeOptions({ state, onChanged }) {
  const act = useAction();
  const kept = state?.studio_options ?? firstOptions;
  // Shown at once, put back when the Studio refuses it.
  const [options, setOptions] = useState(kept);
  useEffect(() => setOptions(kept), [state]);
  const set = (key, on) => act.run(async () => {
    const next = { ...firstOptions, ...options, [key]: on };
    setOptions(next);
    try {
      await call("setStudioModeOptions", { body: next });
    } catch (e) {
      setOptions(kept);
      throw e;
    }
    await onChanged();
  });
  const box = (key, label) => html`<${CheckField} label=${label} checked=${options[key]} disabled=${act.busy}
    onValue=${(on) => set(key, on)} />`;
  return html`<fieldset id="studio-mode-options"><legend>Studio Mode options</legend>
    <div class="fields">
      ${box("swap", "Swap after a transition")}
      ${box("duplicate_scene", "Copy the scene on air")}
      ${options.duplicate_scene ? box("duplicate_sources", "Copy its sources too") : null}
      ${box("double_click", "Double-click a scene to send it on air")}
    </div>
    <${ErrorMessage} error=${act.error} />
  </fieldset>`;
}

// The vertical picture: on with a first scene of its own (named here while it has
// none), off with its scenes kept for the next time.
export function VerticalCanvasCard({ state, onChanged }) {
  const [first, setFirst] = useState("Vertical");
  const act = useAction();
  const vertical = state?.vertical ?? null;
  const change = (work) => act.run(async () => {
    const said = await work();
    await onChanged();
    return said;
  });
  const on = (e) => {
    e.preventDefault();
    change(async () => {
      await call("startVertical", { body: { scene: first } });
      return "The vertical picture is on.";
    });
  };
  const off = () => change(async () => {
    await call("stopVertical");
    return "The vertical picture is off; its scenes are kept.";
  });
  return html`<${Card} title="Vertical picture" id="scene-vertical">
    ${vertical ? html`<p class="row" data-vertical=${vertical.current}>
        ${vertical.width}×${vertical.height}, showing <strong>${vertical.current}</strong>
        (${vertical.scenes.length} ${vertical.scenes.length === 1 ? "scene" : "scenes"})</p>
      <div class="actions"><button type="button" disabled=${act.busy} onClick=${off}>Turn the vertical picture off</button></div>`
    : html`<form onSubmit=${on} novalidate aria-label="Vertical picture">
        <${TextField} label="First vertical scene" value=${first} onValue=${setFirst}
          help="Used only while the vertical picture has no scene of its own." />
        <div class="actions"><button type="submit" disabled=${act.busy || !state}>Turn the vertical picture on</button></div>
      </form>`}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

const channels = [
  [1, "Desktop sound"], [2, "Desktop sound 2"], [3, "Microphone"], [4, "Microphone 2"], [5, "Microphone 3"],
  [6, "Microphone 4"],
];
const deviceKinds = [["pulse_output_capture", "Sound this computer plays"], ["pulse_input_capture", "A microphone or line in"]];

// A device put in one of the six channels, heard in every scene of the pictures
// ticked; or a channel's sound taken off one picture or both.
export function SoundChannels() {
  const [channel, setChannel] = useState("1");
  const [kind, setKind] = useState("pulse_input_capture");
  const [name, setName] = useState("Mic");
  const [main, setMain] = useState(true);
  const [vertical, setVertical] = useState(true);
  const act = useAction();
  const label = channels.find(([n]) => String(n) === channel)?.[1];
  const put = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setSoundChannel", {
        params: { channel }, body: { kind, name: name.trim(), global_main: main, global_vertical: vertical },
      });
      return `${name.trim()} plays in every scene as ${label}.`;
    });
  };
  const takeOff = (canvas) => act.run(async () => {
    await call("clearSoundChannel", { params: { channel }, query: canvas ? { canvas } : {} });
    return canvas ? `${label} is off the ${canvas} picture.` : `${label} is empty.`;
  });
  return html`<${Card} title="Sound in every scene" id="sound-channels">
    <form onSubmit=${put} novalidate aria-label="Sound in every scene">
      <div class="fields">
        <${SelectField} label="Channel" value=${channel} onValue=${setChannel}
          options=${channels.map(([n, l]) => [String(n), `${n}: ${l}`])} />
        <${SelectField} label="Device" value=${kind} onValue=${setKind} options=${deviceKinds} />
        <${TextField} label="Name" value=${name} onValue=${setName} help="1 to 100 letters; scenes and sources share names." />
        <${CheckField} label="In the main picture" checked=${main} onValue=${setMain} />
        <${CheckField} label="In the vertical picture" checked=${vertical} onValue=${setVertical} />
      </div>
      <div class="actions">
        <button type="submit" disabled=${act.busy}>Put it in the channel</button>
        <button type="button" disabled=${act.busy} onClick=${() => takeOff("main")}>Take off the main picture</button>
        <button type="button" disabled=${act.busy} onClick=${() => takeOff("vertical")}>Take off the vertical picture</button>
        <button type="button" disabled=${act.busy} onClick=${() => takeOff(null)}>Take off both</button>
      </div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

const monitorWords = { off: "not monitored", only_me: "monitored by you", me_and_stream: "monitored and streamed" };

// What the scene plays, on the main or the vertical canvas, as the mixer lists it.
// The louder of a pair, in whole dB; -100 is silence.
const loudest = (pair) => Math.round(Math.max(...pair));

export function SceneSound({ scene }) {
  const [canvas, setCanvas] = useState("main");
  const [list, setList] = useState(null);
  const [levels, setLevels] = useState(null);
  const [monitoring, setMonitoring] = useState(null);
  const act = useAction();
  const meter = useAction();
  const read = (which) => act.run(async () => {
    setLevels(null);
    setList(await call("listSceneAudio", { params: { scene }, query: { canvas: which } }));
  });
  useEffect(() => { read(canvas); }, [scene, canvas]);
  useEffect(() => { call("readMonitoring").then(setMonitoring, () => setMonitoring(null)); }, []);
  // One reading of the meters, as the picture chosen hears each source.
  const readLevels = () => meter.run(async () => {
    setLevels(await call("readLevels", { body: { names: list.map((e) => e.name), canvas } }));
  });
  const level = (name) => {
    const l = levels?.[name];
    if (!levels) return null;
    if (!l) return html` <span class="muted" data-level=${name}>no meter</span>`;
    return html` <span data-level=${name}>peak ${loudest(l.peak)} dB${l.speech ? ", speaking" : ""}${l.gated ? ", gated" : ""}</span>`;
  };
  return html`<${Card} title=${`Sound in ${scene}`} id="scene-sound">
    <div class="fields"><${SelectField} label="Canvas" value=${canvas} onValue=${setCanvas}
      options=${[["main", "Main"], ["vertical", "Vertical"]]} /></div>
    ${list === null ? null : list.length === 0 ? html`<p class="muted">Nothing in this scene plays sound.</p>` : html`<ul class="plain stack">
      ${list.map((e) => html`<li data-sound=${e.name}><strong>${e.name}</strong>
        ${e.channel !== null ? html` <${Pill}>Everywhere<//>` : null}
        ${e.muted ? html` <${Pill} tone="idle">Muted<//>` : null}
        ${e.shown ? null : html` <${Pill} tone="idle">Not shown<//>`}
        <span class="muted"> ${e.volume_db.toFixed(1)} dB, ${monitorWords[e.monitor] ?? e.monitor}</span>${level(e.name)}</li>`)}
    </ul>
    <div class="actions"><button type="button" disabled=${meter.busy} onClick=${readLevels}>Read the levels</button></div>`}
    ${monitoring ? html`<p data-monitoring=${monitoring.current.id}>Monitoring plays on ${monitoring.current.name}${monitoring.devices.length
      ? `; the outputs here: ${monitoring.devices.map((d) => d.name).join(", ")}` : ""}.</p>` : null}
    <${ErrorMessage} error=${meter.error} />
    <${ErrorMessage} error=${act.error} />
  <//>`;
}
