// Scenes: one scene's items as the Studio draws them, top first, with what a
// user does to them most: a new colour source, its place and size on the
// canvas, shown or hidden, its place in the stack, what it and its filters
// hold and the transitions they are shown and hidden with, a group broken up, a
// source copied, shot to a file or recorded on its own, cropped, restacked, put in
// a group, given a filter or another source's filters, deinterlaced; a new scene,
// the scenes put on air, reordered or removed, the one
// drawn over all, the collection's sources, its privacy and sound help; the
// program, Studio Mode and the sound every scene plays; the transition the
// next switch of scenes uses, a scene's own and the named ones; the Studio's own
// scene collections and profiles; and the scene collections of OBS and Streamlabs brought in.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { CollectionImports } from "./collection_imports.js";
import { AudioCareCard, PrivacyCard } from "./collection_settings.js";
import { NewSceneCard, SceneListCard, TopLayerCard } from "./scene_list.js";
import { Deinterlace, FilterAdd, FiltersFrom } from "./filter_forms.js";
import { ItemCrop, ItemGroup, ItemOrder } from "./item_arrange.js";
import { itemBox } from "./item_box.js";
import { ItemsTogether } from "./items_together.js";
import { SourcesCard } from "./sources_card.js";
import { ProgramCard, SceneSound, SceneThumbnail, SoundChannels, VerticalCanvasCard } from "./program.js";
import { PreviewViews, previewViewsShown } from "./preview_views.js";
import { StudioLibrary } from "./library.js";
import { OptionFields, OptionsForm, changedValues, optionErrors, startValues } from "./options_form.js";
import { PickedStill } from "./picked_still.js";
import {
  Card, CheckField, ConfirmButton, ErrorMessage, OkMessage, Page, Pill, SelectField, TextArea, TextField, useAction, useReady,
} from "../../lib/components.js";

const transitionKinds = [
  ["fade_transition", "Fade"], ["cut_transition", "Cut"], ["corvalith_move", "Move"], ["wipe_transition", "Luma wipe"],
  ["swipe_transition", "Swipe"], ["slide_transition", "Slide"], ["obs_stinger_transition", "Stinger"],
  ["fade_to_color_transition", "Fade to colour"],
];

const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;

// Settings as "key: value" lines; nested values as their JSON text.
function SettingsList({ settings, label }) {
  const entries = Object.entries(settings ?? {});
  if (entries.length === 0) return html`<p class="muted">No settings.</p>`;
  return html`<dl class="plain" aria-label=${label}>
    ${entries.map(([k, v]) => html`<div class="row"><dt>${k}</dt><dd>${typeof v === "object" ? JSON.stringify(v) : String(v)}</dd></div>`)}
  </dl>`;
}

// One setting changed by its key, the value written as JSON ("0.5", "true",
// "\"text\""); a value that isn't JSON is taken as text.
function SettingForm({ label, onSave }) {
  const [key, setKey] = useState("");
  const [value, setValue] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      let parsed;
      try { parsed = JSON.parse(value); } catch { parsed = value; }
      await onSave({ [key.trim()]: parsed });
      return `${key.trim()} is changed.`;
    });
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${label}>
    <div class="fields">
      <${TextField} label="Setting" value=${key} onValue=${setKey} />
      <${TextField} label="Value" value=${value} onValue=${setValue} help="A number, true or false, or text." />
    </div>
    <div class="actions"><button type="submit" class="small" disabled=${act.busy || !key.trim()}>Change it</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </form>`;
}

// A filter of the item's own is read and removed through the item; one of its
// source, through the source (for every scene that shows it).
function FilterRow({ filter, source, scene, itemId, onChanged }) {
  const [shown, setShown] = useState(null);
  const act = useAction();
  const own = filter.scope === "item";
  const params = own ? { scene, id: itemId, filter: filter.name } : { name: source, filter: filter.name };
  const vstParams = { name: source, filter: filter.name };
  const read = () => act.run(async () => {
    const [settings, options] = await Promise.all([
      call(own ? "readItemFilterSettings" : "readFilterSettings", { params }),
      call(own ? "readItemFilterOptions" : "readFilterOptions", { params }).catch(() => null),
    ]);
    // A plug-in filter also says whether its plug-in runs.
    const vst = filter.kind === "vst_filter" ? await call("readVstFilter", { params: vstParams }) : null;
    setShown({ settings, options, vst });
  });
  const remove = () => act.run(async () => {
    await call(own ? "removeItemFilter" : "removeSourceFilter", { params });
    await onChanged();
  });
  const edit = (word) => act.run(async () => {
    await call(own ? "editItemFilter" : "editSourceFilter", { params, body: { do: word } });
    await onChanged();
  });
  const saveSetting = async (settings) => {
    await call(own ? "changeItemFilterSettings" : "changeFilterSettings", { params, body: { settings } });
    if (shown) await read();
  };
  const openPlugin = () => act.run(async () => {
    await call("actOnVstFilter", { params: vstParams, body: { do: "open" } });
    return `The editor of ${filter.name} is open.`;
  });
  return html`<li class="stack" data-filter=${filter.name}>
    <p class="row">
      <strong>${filter.name}</strong> <span class="muted">${filter.kind}</span>
      ${filter.enabled ? html`<${Pill} tone="ok">On<//>` : html`<${Pill} tone="idle">Off<//>`}
      ${own ? html`<${Pill}>This item only<//>` : null}
    </p>
    <div class="actions">
      <button type="button" class="small" disabled=${act.busy} onClick=${read}
        aria-label=${`Settings of ${filter.name}`}>Settings</button>
      ${filter.kind === "vst_filter" ? html`<button type="button" class="small" disabled=${act.busy} onClick=${openPlugin}
        aria-label=${`Open the plug-in of ${filter.name}`}>Open the plug-in</button>` : null}
      <button type="button" class="small" disabled=${act.busy} onClick=${() => edit(filter.enabled ? "disable" : "enable")}
        aria-label=${`${filter.enabled ? "Turn off" : "Turn on"} ${filter.name}`}>${filter.enabled ? "Turn off" : "Turn on"}</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${() => edit("up")}
        aria-label=${`Move ${filter.name} up`}>Up</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${() => edit("down")}
        aria-label=${`Move ${filter.name} down`}>Down</button>
      <${ConfirmButton} label="Remove" what=${filter.name} disabled=${act.busy}
        question=${own ? `Remove ${filter.name} from this item?` : `Remove ${filter.name} from ${source}, for every scene?`}
        yes="Remove it" onConfirm=${remove} />
    </div>
    ${shown ? html`<${SettingsList} settings=${shown.settings} label=${`Settings of ${filter.name}`} />
      ${shown.options?.length ? html`<${OptionsForm} options=${shown.options} values=${shown.settings}
        label=${`Change the settings of ${filter.name}`} onSave=${saveSetting} />` : null}
      ${shown.vst ? html`<p>${shown.vst.running ? "The plug-in runs." : shown.vst.problem}</p>` : null}
      <${SettingForm} label=${`Change a setting of ${filter.name}`} onSave=${saveSetting} />` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </li>`;
}

// A media source's player: its state, and play, pause, start again or stop.
function MediaControls({ name, status, onStatus }) {
  const act = useAction();
  const control = (word) => act.run(async () => onStatus(await call("controlMedia", { params: { name }, body: { do: word } })));
  return html`<div class="stack" data-media=${name}>
    <p>${status instanceof Error ? status.message
      : `${status.state}: ${seconds(status.time_ms)} of ${seconds(status.duration_ms)}`}</p>
    <div class="actions" role="group" aria-label=${`Play ${name}`}>
      <button type="button" class="small" disabled=${act.busy} onClick=${() => control("play_pause")}>Play or pause</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${() => control("restart")}>From the start</button>
      <button type="button" class="small" disabled=${act.busy} onClick=${() => control("stop")}>Stop</button>
    </div>
    <${ErrorMessage} error=${act.error} />
  </div>`;
}

// A new name for the item's source, everywhere the collection names it.
function RenameSource({ name, onChanged }) {
  const [next, setNext] = useState(name);
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("renameSource", { params: { name }, body: { name: next } });
      await onChanged();
    });
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${`Rename ${name}`}>
    <div class="fields"><${TextField} label="New name" value=${next} onValue=${setNext}
      help="1 to 100 letters; scenes and sources share names." /></div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Rename</button></div>
    <${ErrorMessage} error=${act.error} />
  </form>`;
}

function ReloadPage({ name }) {
  const act = useAction();
  const reload = () => act.run(async () => {
    await call("actOnWebPage", { params: { name }, body: { do: "reload" } });
    return "The page loads again.";
  });
  return html`<div class="actions">
    <button type="button" class="small" disabled=${act.busy} onClick=${reload}>Reload the page</button>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </div>`;
}

// The item's source as the Studio draws it now, without its filters.
function ItemPicture({ picture, name }) {
  if (picture instanceof Error) return html`<${ErrorMessage} error=${picture} />`;
  if (!picture.image) return html`<p class="muted" data-picture=${name}>No picture of ${name} yet.</p>`;
  return html`<img class="thumb" data-picture=${name} src=${picture.image} alt=${`The picture of ${name}`} />`;
}

// A camera's, web page's or web text's health; other sources report none.
function SourceHealth({ status, name }) {
  if (status instanceof Error) return html`<p data-status=${name}>${status.message}</p>`;
  const line = status.camera ? (status.camera.state
      ? `Camera ${status.camera.state}${status.camera.message ? `: ${status.camera.message}` : ""}` : "The camera hasn't reported yet.")
    : status.page ? (status.page.ok ? "The page answers." : `The page doesn't answer: ${status.page.error}`)
    : "web_text" in status ? (status.web_text === null ? "Not read yet."
      : status.web_text.error ? `The last read failed: ${status.web_text.error}` : `Last read: ${status.web_text.value ?? ""}`)
    : null;
  return line ? html`<p data-status=${name}>${line}</p>` : null;
}

// What the item is made of: its transform, its source's settings and the filters that act on it.
function ItemDetails({ item, scene, place, groups, onChanged }) {
  const [details, setDetails] = useState(null);
  const load = useAction();
  const read = () => load.run(async () => {
    const params = { scene, id: item.id };
    const [transform, filters, settings, options] = await Promise.all([
      call("readItemTransform", { params }), call("listItemFilters", { params }),
      call("readSourceSettings", { params: { name: item.name } }),
      // Not every source's choices can be listed yet; its settings still show.
      call("readSourceOptions", { params: { name: item.name } }).catch(() => null),
    ]);
    // A player that hasn't opened its file yet says so in place of its position.
    const media = item.media ? await call("readMediaStatus", { params: { name: item.name } }).catch((e) => e) : null;
    const status = await call("readSourceStatus", { params: { name: item.name } }).catch((e) => e);
    const picture = await call("readItemPicture", { params, query: { w: 256 } }).catch((e) => e);
    setDetails({ transform, filters, settings, options, media, status, picture });
  });
  useEffect(() => { read(); }, [item]);
  const toggleOwn = () => load.run(async () => {
    await call("setItemFilterScope", { params: { scene, id: item.id }, body: { own: !item.own_filters } });
    await onChanged();
  });
  if (!details) return html`<${ErrorMessage} error=${load.error} />`;
  const t = details.transform;
  return html`<div class="stack" data-details=${item.id}>
    <p>At ${t.x}, ${t.y}; scale ${t.scale_x} × ${t.scale_y}; turned ${t.rotation}°; bounds ${t.bounds};
      crop ${t.crop_left} ${t.crop_top} ${t.crop_right} ${t.crop_bottom}.</p>
    ${details.media ? html`<${MediaControls} name=${item.name} status=${details.media}
      onStatus=${(media) => setDetails((d) => ({ ...d, media }))} />` : null}
    ${item.kind === "browser_source" ? html`<${ReloadPage} name=${item.name} />` : null}
    <${ItemPicture} picture=${details.picture} name=${item.name} />
    <${SourceHealth} status=${details.status} name=${item.name} />
    <h4>Settings of ${item.name}</h4>
    <${SettingsList} settings=${details.settings} label=${`Settings of ${item.name}`} />
    ${details.options?.length ? html`<${OptionsForm} options=${details.options} values=${details.settings}
      label=${`Change the settings of ${item.name}`} onSave=${async (settings) => {
        await call("changeSourceSettings", { params: { name: item.name }, body: { settings } });
        await read();
      }} />` : null}
    <${SettingForm} label=${`Change a setting of ${item.name}`} onSave=${async (settings) => {
      await call("changeSourceSettings", { params: { name: item.name }, body: { settings } });
      await read();
    }} />
    <${Deinterlace} source=${item.name} mode=${item.deinterlace} topFirst=${item.top_field_first} />
    <h4>Crop, place and group</h4>
    <${ItemCrop} item=${item} scene=${scene} transform=${t} onChanged=${onChanged} />
    <${ItemOrder} item=${item} scene=${scene} place=${place} onChanged=${onChanged} />
    <${ItemGroup} item=${item} scene=${scene} groups=${groups} onChanged=${onChanged} />
    <h4>Filters</h4>
    <div class="actions"><button type="button" class="small" disabled=${load.busy} onClick=${toggleOwn}>
      ${item.own_filters ? "Use the filters of its source" : "Give this item its own filters"}</button></div>
    ${details.filters.length === 0 ? html`<p class="muted">No filters.</p>` : html`<ul class="plain stack">
      ${details.filters.map((f) => html`<${FilterRow} key=${f.name} filter=${f} source=${item.name} scene=${scene}
        itemId=${item.id} onChanged=${read} />`)}
    </ul>`}
    <${FilterAdd} source=${item.name} item=${item.own_filters ? { scene, id: item.id } : null} onChanged=${read} />
    <${FiltersFrom} source=${item.name} item=${item.own_filters ? { scene, id: item.id } : null} onChanged=${read} />
    <h4>Show and hide transitions</h4>
    <${ItemTransitions} item=${item} scene=${scene} />
    <h4>Name</h4>
    <${RenameSource} name=${item.name} onChanged=${onChanged} />
    <${ErrorMessage} error=${load.error} />
  </div>`;
}

function TransitionCard() {
  const [kind, setKind] = useState("fade_transition");
  const [ms, setMs] = useState("300");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setTransition", { body: { kind, ms: Number(ms) } });
      return "The next switch of scenes uses it.";
    });
  };
  return html`<${Card} title="Transition" id="scene-transition">
    <form onSubmit=${submit} novalidate aria-label="Transition">
      <div class="fields">
        <${SelectField} label="Kind" value=${kind} onValue=${setKind} options=${transitionKinds} />
        <${TextField} label="Length (ms)" type="number" inputmode="numeric" value=${ms} onValue=${setMs}
          help="0 to 20000; a cut takes none." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Use this transition</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// The frame's corner and size on the canvas, rounded to whole pixels.
function boxOf(item) {
  const { x, y, w, h } = itemBox(item);
  return { x: Math.round(x), y: Math.round(y), w: Math.round(w), h: Math.round(h) };
}

function ItemRow({ item, scene, stackAt, groups, onChanged, clip, onClip, picked, onPick }) {
  const [box, setBox] = useState(() => boxOf(item));
  const [open, setOpen] = useState(false);
  const [recording, setRecording] = useState(null);
  const act = useAction();
  useEffect(() => setBox(boxOf(item)), [item]);
  const edit = (word) => act.run(async () => {
    await call("editSceneItem", { params: { scene, id: item.id }, body: { do: word } });
    await onChanged();
  });
  const place = (e) => {
    e.preventDefault();
    act.run(async () => {
      const body = { x: Number(box.x), y: Number(box.y), w: Number(box.w), h: Number(box.h), save: true };
      await call("placeSceneItem", { params: { scene, id: item.id }, body });
      await onChanged();
    });
  };
  const copy = (operation, body) => act.run(async () => onClip(await call(operation, { body })));
  const ungroup = () => act.run(async () => {
    await call("ungroupItem", { params: { scene, id: item.id } });
    await onChanged();
  });
  // A new source with the same settings, on top of the scene.
  const copySource = () => act.run(async () => {
    const made = await call("addSceneItem", { params: { scene }, body: { existing: item.name, copy: true } });
    await onChanged();
    return `Copied as ${made.name ?? made.item?.name}.`;
  });
  const screenshot = () => act.run(async () => {
    const shot = await call("saveItemScreenshot", { params: { scene, id: item.id } });
    return `Saved as ${shot.file}.`;
  });
  const record = (on) => act.run(async () => {
    const now = await call("recordSource", { params: { name: item.name }, body: { on } });
    setRecording(now.file);
    return now.file ? `${item.name} records to ${now.file}.` : `${item.name} no longer records.`;
  });
  // The source by itself in a window of its own (a scene shows as it is).
  const project = () => act.run(async () => {
    const opened = await call("openProjector", { body: { what: "source", name: item.name } });
    return `Projector ${opened.id} shows ${item.name}.`;
  });
  const pasteFilters = () => act.run(async () => {
    const pasted = await call("pasteFilters", { body: { name: item.name, item: { scene, id: item.id } } });
    await onChanged();
    return pasted.notes.length ? pasted.notes.join(" ") : `Pasted onto ${item.name}.`;
  });
  const field = (key, label) => html`<${TextField} label=${label} type="number" inputmode="decimal" value=${String(box[key])}
    onValue=${(v) => setBox((b) => ({ ...b, [key]: v }))} />`;
  return html`<li class="stack" data-item=${item.id}>
    <p class="row">
      <strong>${item.name}</strong> <span class="muted">${item.kind}</span>
      ${item.visible ? html`<${Pill} tone="ok">Shown<//>` : html`<${Pill} tone="idle">Hidden<//>`}
      ${picked ? html`<${Pill} tone="ok">Picked<//>` : null}
    </p>
    <form onSubmit=${place} novalidate aria-label=${`Place ${item.name}`}>
      <div class="fields">${field("x", "Left")}${field("y", "Top")}${field("w", "Width")}${field("h", "Height")}</div>
      <div class="actions">
        <button type="submit" disabled=${act.busy}>Move and resize</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit(item.visible ? "hide" : "show")}>
          ${item.visible ? "Hide" : "Show"}</button>
        <button type="button" aria-pressed=${picked ? "true" : "false"} disabled=${act.busy}
          onClick=${() => act.run(() => onPick(picked ? null : item.id))}>${picked ? "Unpick" : "Pick in the preview"}</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit("up")}>Up</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit("down")}>Down</button>
        <button type="button" aria-expanded=${open ? "true" : "false"} onClick=${() => setOpen(!open)}>
          ${open ? "Hide details" : "Details"}</button>
        <button type="button" disabled=${act.busy} onClick=${() => copy("copyItem", { scene, id: item.id })}>Copy</button>
        <button type="button" disabled=${act.busy} onClick=${() => copy("copyFilters", { name: "", item: { scene, id: item.id } })}>
          Copy filters</button>
        ${clip?.kind === "filters" ? html`<button type="button" disabled=${act.busy} onClick=${pasteFilters}>
          Paste filters of ${clip.name}</button>` : null}
        ${item.group ? html`<button type="button" disabled=${act.busy} onClick=${ungroup}>Ungroup</button>`
          : html`<button type="button" disabled=${act.busy} onClick=${copySource}>Copy as a new source</button>`}
        <button type="button" disabled=${act.busy} onClick=${screenshot}>Screenshot</button>
        <button type="button" disabled=${act.busy} onClick=${() => record(!recording)}>
          ${recording ? "Stop recording it" : "Record it alone"}</button>
        <button type="button" disabled=${act.busy} onClick=${project}>Projector</button>
      </div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
    ${open ? html`<${ItemDetails} item=${item} scene=${scene} place=${stackAt} groups=${groups} onChanged=${onChanged} />`
      : null}
  </li>`;
}

// What the clipboard holds (it outlives the scene and the collection), pasted
// into the scene shown or emptied.
function ClipboardCard({ clip, scene, onClip, onPasted }) {
  const act = useAction();
  const paste = () => act.run(async () => {
    const pasted = await call("pasteItem", { body: { scene } });
    await onPasted();
    return [`Pasted as ${pasted.item.name}.`, ...pasted.notes].join(" ");
  });
  const clear = () => act.run(async () => {
    await call("clearClipboard");
    onClip(null);
  });
  const held = !clip ? null : clip.kind === "source"
    ? `${clip.name}, copied from ${clip.from}${clip.count > 1 ? `, with ${clip.count - 1} more sources it shows` : ""}.`
    : `${clip.count === 1 ? "One filter" : `${clip.count} filters`} of ${clip.name}: paste them onto an item below.`;
  return html`<${Card} title="Clipboard" id="scene-clipboard">
    <p data-clipboard=${clip?.kind ?? "empty"}>${held ?? "Nothing is copied. Copy an item or its filters below."}</p>
    <div class="actions">
      ${clip?.kind === "source" ? html`<button type="button" disabled=${act.busy} onClick=${paste}>Paste into ${scene}</button>` : null}
      ${clip ? html`<button type="button" disabled=${act.busy} onClick=${clear}>Empty the clipboard</button>` : null}
    </div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

function AddColour({ scene, onAdded }) {
  const [name, setName] = useState("Colour");
  const [colour, setColour] = useState("#3366cc");
  const add = useAction();
  const submit = (e) => {
    e.preventDefault();
    add.run(async () => {
      // OBS keeps colours as 0xAABBGGRR.
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
      const color = (0xff000000 + (b << 16) + (g << 8) + r) >>> 0;
      await call("addSceneItem", {
        params: { scene },
        body: { kind: "color_source", name, settings: { color, width: 320, height: 180 } },
      });
      await onAdded();
    });
  };
  return html`<${Card} title="Add a colour" id="scene-add-colour">
    <form onSubmit=${submit} novalidate aria-label="Add a colour">
      <div class="fields">
        <${TextField} label="Name" value=${name} onValue=${setName} help="1 to 100 letters; scenes and sources share names." />
        <${TextField} label="Colour" type="color" value=${colour} onValue=${setColour} />
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${add.busy}>Add to the scene</button></div>
    </form>
    <${ErrorMessage} error=${add.error} />
  <//>`;
}

// A source of any kind the Studio offers; a display capture picks its display
// and a window capture its window from those on this computer now.
const captureLists = { monitor_capture: "listScreens", window_capture: "listWindows" };
// The setting each of those lists picks, left out of the kind's own fields.
const pickedSetting = { monitor_capture: "monitor", window_capture: "window" };
// OBS keeps a window as "title:class:program", with the colons in each part written #3A.
const windowSetting = (title) => title.replaceAll(":", "#3A");

function AddSource({ scene, onAdded }) {
  const [kinds, setKinds] = useState(null);
  const [kind, setKind] = useState("");
  const [name, setName] = useState("");
  const [targets, setTargets] = useState(null);
  const [target, setTarget] = useState("");
  const [fields, setFields] = useState(null);
  const [draft, setDraft] = useState({});
  const [texts, setTexts] = useState({});
  const [errors, setErrors] = useState({});
  const load = useAction();
  const look = useAction();
  const add = useAction();
  const fieldsLook = useAction();
  const [defaults, setDefaults] = useState(null);
  const readDefaults = () => look.run(async () => setDefaults(await call("readKindDefaults", { params: { id: kind } })));
  useEffect(() => {
    load.run(async () => {
      const offer = await call("listSourceKinds");
      setKinds(offer.inputs);
      if (offer.inputs.length) {
        setKind(offer.inputs[0].id);
        setName(offer.inputs[0].name);
      }
    });
  }, []);
  // The kind's own fields, from its defaults; a kind the engine lists none for adds with its defaults.
  useEffect(() => {
    setFields(null);
    setDefaults(null);
    setDraft({});
    setTexts({});
    setErrors({});
    if (!kind) return;
    let current = true;  // as below: an earlier kind's answer is dropped
    fieldsLook.run(async () => {
      const options = await call("readKindOptions", { params: { id: kind } }).catch(() => []);
      if (!current) return;
      const own = options.filter((o) => o.key !== pickedSetting[kind]);
      setFields(own);
      setDraft(startValues(own, null));
    });
    return () => { current = false; };
  }, [kind]);
  useEffect(() => {
    setTargets(null);
    setTarget("");
    const list = captureLists[kind];
    if (!list) return;
    // A list asked for an earlier kind may answer after this one's: it is dropped.
    let current = true;
    look.run(async () => {
      const found = await call(list);
      if (!current) return;
      const pairs = kind === "monitor_capture"
        ? found.map((d) => [String(d.index), `${d.name} (${d.width}×${d.height})${d.main ? ", main" : ""}`])
        : found.map((title) => [title, title]);
      setTargets(pairs);
      if (pairs.length) setTarget(pairs[0][0]);
    });
    return () => { current = false; };
  }, [kind]);
  const pick = (id) => {
    setKind(id);
    setName(kinds.find((k) => k.id === id)?.name ?? id);
  };
  const submit = (e) => {
    e.preventDefault();
    const found = fields ? optionErrors(fields, texts) : {};
    setErrors(found);
    if (Object.keys(found).length) return;
    add.run(async () => {
      const picked = kind === "monitor_capture" && target !== "" ? { monitor: Number(target) }
        : kind === "window_capture" && target !== "" ? { window: windowSetting(target) } : {};
      const settings = { ...(fields ? changedValues(startValues(fields, null), draft) : {}), ...picked };
      await call("addSceneItem", { params: { scene }, body: { kind, name, settings } });
      await onAdded();
    });
  };
  const picking = captureLists[kind] !== undefined;
  return html`<${Card} title="Add a source" id="scene-add-source">
    <${ErrorMessage} error=${load.error} />
    ${kinds ? html`<form onSubmit=${submit} novalidate aria-label="Add a source">
      <div class="fields">
        <${SelectField} label="Kind" value=${kind} onValue=${pick} options=${kinds.map((k) => [k.id, k.name])} />
        <${TextField} label="Name" value=${name} onValue=${setName} help="1 to 100 letters; scenes and sources share names." />
        ${picking && targets && targets.length ? html`<${SelectField} label=${kind === "monitor_capture" ? "Display" : "Window"}
          value=${target} onValue=${setTarget} options=${targets} />` : null}
      </div>
      <${PickedStill} kind=${kind} display=${target} draft=${draft} />
      ${fields?.length ? html`<fieldset><legend>Settings of the new source</legend>
        <${OptionFields} options=${fields} draft=${draft} setDraft=${setDraft} texts=${texts} setTexts=${setTexts}
          errors=${errors} />
      </fieldset>` : null}
      ${picking && targets && !targets.length ? html`<p class="muted">${kind === "monitor_capture"
        ? "No display is connected." : "No window with a title is open."}</p>` : null}
      <${ErrorMessage} error=${look.error} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${add.busy}>Add to the scene</button>
        <button type="button" disabled=${look.busy || !kind} onClick=${readDefaults}>The kind's defaults</button>
      </div>
      ${defaults ? html`<${SettingsList} settings=${defaults} label="The kind's defaults" />` : null}
    </form>` : null}
    <${ErrorMessage} error=${add.error} />
  <//>`;
}

// The collection's named transitions as the Studio lists them, and by name one
// added, changed, renamed, copied, made the default or removed; the settings a
// kind of transition uses, read and changed.
function NamedTransitions() {
  const [list, setList] = useState(null);
  const [name, setName] = useState("");
  const [newName, setNewName] = useState("");
  const [kind, setKind] = useState("fade_transition");
  const [ms, setMs] = useState("300");
  const [makeDefault, setMakeDefault] = useState(false);
  const [kindSettings, setKindSettings] = useState(null);
  const act = useAction();
  const readList = () => call("readScenes").then((s) => setList(s.named_transitions), () => setList(null));
  useEffect(() => { readList(); }, []);
  // Each change, then the list again.
  const change = (work) => act.run(async () => {
    const said = await work();
    await readList();
    return said;
  });
  const add = (e) => {
    e.preventDefault();
    change(async () => {
      const made = await call("addNamedTransition", { body: { name, kind, ms: Number(ms), default: makeDefault } });
      return `${made.name} is added${made.default ? " and is the default" : ""}.`;
    });
  };
  const edit = () => change(async () => {
    const now = await call("editNamedTransition", { params: { name }, body: { kind, ms: Number(ms), default: makeDefault || null } });
    return `${now.name} is now ${now.kind}, ${now.ms} ms${now.default ? ", the default" : ""}.`;
  });
  const rename = () => change(async () => {
    const now = await call("renameNamedTransition", { params: { name }, body: { name: newName.trim() } });
    setName(now.name);
    return `It is called ${now.name}.`;
  });
  // No new name: the Studio numbers the copy.
  const copy = () => change(async () => {
    const made = await call("duplicateNamedTransition", { params: { name }, body: { name: newName.trim() || null } });
    return `${made.name} is a copy of ${name}.`;
  });
  const byName = (operation, said) => change(async () => {
    await call(operation, { params: { name } });
    return said;
  });
  const readKind = () => act.run(async () => {
    setKindSettings(await call("readTransitionKindSettings", { params: { kind } }));
  });
  const changeKind = async (settings) => {
    await call("changeTransitionKindSettings", { params: { kind }, body: { settings } });
    setKindSettings(await call("readTransitionKindSettings", { params: { kind } }));
    await readList();
  };
  return html`<${Card} title="Named transitions" id="named-transitions">
    ${list ? html`<ul class="plain" aria-label="The collection's transitions">
      ${list.map((t) => html`<li data-transition=${t.name}><strong>${t.name}</strong>
        <span class="muted"> ${t.kind}, ${t.ms} ms</span>${t.default ? html` <${Pill} tone="ok">Default<//>` : null}</li>`)}
    </ul>` : null}
    <form onSubmit=${add} novalidate aria-label="Named transitions">
      <div class="fields">
        <${TextField} label="Name" value=${name} onValue=${setName} help="1 to 100 letters on one line." />
        <${SelectField} label="Kind" value=${kind} onValue=${setKind} options=${transitionKinds} />
        <${TextField} label="Length (ms)" type="number" inputmode="numeric" value=${ms} onValue=${setMs} />
        <${CheckField} label="Make it the default" checked=${makeDefault} onValue=${setMakeDefault} />
        <${TextField} label="New name" value=${newName} onValue=${setNewName}
          help="For a rename or a copy; a copy without one is numbered." />
      </div>
      <div class="actions">
        <button type="submit" disabled=${act.busy}>Add</button>
        <button type="button" disabled=${act.busy} onClick=${edit}>Change this name's kind and length</button>
        <button type="button" disabled=${act.busy} onClick=${rename}>Rename</button>
        <button type="button" disabled=${act.busy} onClick=${copy}>Copy</button>
        <button type="button" disabled=${act.busy}
          onClick=${() => byName("makeTransitionDefault", `${name} is the default.`)}>Make this name the default</button>
        <${ConfirmButton} label="Remove this name" disabled=${act.busy} question=${`Remove the transition ${name}?`}
          yes="Remove it" onConfirm=${() => byName("removeNamedTransition", `${name} is removed.`)} />
        <button type="button" disabled=${act.busy} onClick=${readKind}>Show the kind's settings</button>
      </div>
    </form>
    ${kindSettings ? html`<${SettingsList} settings=${kindSettings} label="Settings of the kind" />
      <${SettingForm} label="Change a setting of the kind" onSave=${changeKind} />` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// A transition chosen by kind and length, or none; "" is none.
const withNone = [["", "None"], ...transitionKinds];
const chosen = (kind, ms) => (kind === "" ? null : { kind, ms: Number(ms) });

// The transition the program takes into this scene, whatever scene it leaves.
function SceneOwnTransition({ scene, entry, onChanged }) {
  const [kind, setKind] = useState("");
  const [ms, setMs] = useState("300");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setSceneTransition", { params: { scene }, body: { transition: chosen(kind, ms) } });
      await onChanged();
      return kind === "" ? `${scene} has no transition of its own.` : `The program goes into ${scene} with it.`;
    });
  };
  const own = entry?.transition;
  return html`<${Card} title=${`Into ${scene}`} id="scene-own-transition">
    <p data-own=${own ? own.kind : "none"}>${own ? `Its own: ${own.kind}, ${own.ms} ms.` : "It has no transition of its own."}</p>
    <form onSubmit=${submit} novalidate aria-label=${`Transition into ${scene}`}>
      <div class="fields">
        <${SelectField} label="Kind" value=${kind} onValue=${setKind} options=${withNone} />
        <${TextField} label="Length (ms)" type="number" inputmode="numeric" value=${ms} onValue=${setMs} help="0 to 20000." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Set the scene's transition</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// The transition the item plays as it is shown, or as it is hidden.
function ItemTransitions({ item, scene }) {
  const [when, setWhen] = useState("show");
  const [kind, setKind] = useState("fade_transition");
  const [ms, setMs] = useState("300");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setItemTransition", { params: { scene, id: item.id }, body: { show: when === "show", transition: chosen(kind, ms) } });
      const as = when === "show" ? "shown" : "hidden";
      return kind === "" ? `${item.name} is ${as} without a transition.` : `${item.name} is ${as} with it.`;
    });
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${`Transitions of ${item.name}`}>
    <div class="fields">
      <${SelectField} label="When" value=${when} onValue=${setWhen} options=${[["show", "As it is shown"], ["hide", "As it is hidden"]]} />
      <${SelectField} label="Kind" value=${kind} onValue=${setKind} options=${withNone} />
      <${TextField} label="Length (ms)" type="number" inputmode="numeric" value=${ms} onValue=${setMs} help="0 to 20000." />
    </div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Set the item's transition</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </form>`;
}

// A rule between two scenes (an empty scene is any scene; no transition clears
// the rule), and the quick transitions as "kind ms" lines.
function SwitchRules() {
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [transition, setTransition] = useState("");
  const [quick, setQuick] = useState("cut_transition 0\nfade_transition 300");
  const act = useAction();
  const orNull = (v) => (v.trim() === "" ? null : v);
  const rule = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setTransitionRule", { body: { from: orNull(from), to: orNull(to), transition: orNull(transition) } });
      return transition.trim() === "" ? "The rule is cleared." : "The rule is set.";
    });
  };
  const saveQuick = () => act.run(async () => {
    const list = quick.split("\n").map((l) => l.trim()).filter(Boolean).map((l) => {
      const [kind, ms] = l.split(/\s+/);
      return { kind, ms: Number(ms ?? 0) };
    });
    await call("setQuickTransitions", { body: { list } });
    return "The quick transitions are saved.";
  });
  return html`<${Card} title="Between scenes" id="transition-rules">
    <form onSubmit=${rule} novalidate aria-label="Between scenes">
      <div class="fields">
        <${TextField} label="From scene" value=${from} onValue=${setFrom} help="Empty: any scene." />
        <${TextField} label="To scene" value=${to} onValue=${setTo} help="Empty: any scene." />
        <${TextField} label="Named transition" value=${transition} onValue=${setTransition} help="Empty clears the rule." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Set the rule</button></div>
    </form>
    <div class="fields">
      <${TextArea} label="Quick transitions" value=${quick} onValue=${setQuick} help="One a line: kind and length in ms; up to 10." />
    </div>
    <div class="actions"><button type="button" disabled=${act.busy} onClick=${saveQuick}>Save the quick transitions</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// The last edits, the next to undo first, and one step back or forward; read
// again whenever the scene's items are.
function HistoryCard({ items, onStep }) {
  const [history, setHistory] = useState(null);
  const load = useAction();
  const act = useAction();
  // Its own action, so a read after a step doesn't clear what the step said.
  const read = () => load.run(async () => setHistory(await call("readHistory")));
  useEffect(() => { read(); }, [items]);
  const step = (operation) => act.run(async () => {
    const moved = await call(operation);
    await onStep();
    if (moved.done === null) return operation === "undoEdit" ? "Nothing to undo." : "Nothing to redo.";
    return `${operation === "undoEdit" ? "Undone" : "Redone"}: ${moved.done}.`;
  });
  const next = (list) => (list && list.length ? list[0] : null);
  return html`<${Card} title="Undo and redo" id="scene-history">
    ${history ? html`<p class="muted">${history.undo.length === 0 ? "No edits to undo."
      : `${history.undo.length} edits to undo; the last: ${next(history.undo)}.`}</p>` : null}
    <div class="actions">
      <button type="button" disabled=${act.busy || !next(history?.undo)} onClick=${() => step("undoEdit")}>
        ${next(history?.undo) ? `Undo “${next(history.undo)}”` : "Undo"}</button>
      <button type="button" disabled=${act.busy || !next(history?.redo)} onClick=${() => step("redoEdit")}>
        ${next(history?.redo) ? `Redo “${next(history.redo)}”` : "Redo"}</button>
    </div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error ?? load.error} />
  <//>`;
}

// The scene shown, copied with its items under a new name; the copies keep their sources.
function CopyScene({ scene, onCopied }) {
  const [name, setName] = useState(`${scene} 2`);
  const act = useAction();
  useEffect(() => setName(`${scene} 2`), [scene]);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const copy = name.trim();
      await call("duplicateScene", { params: { scene }, body: { name: copy } });
      await onCopied(copy);
      return `Copied as ${copy}.`;
    });
  };
  return html`<${Card} title=${`Copy ${scene}`} id="scene-copy">
    <form onSubmit=${submit} novalidate aria-label=${`Copy ${scene}`}>
      <div class="fields">
        <${TextField} label="New name" value=${name} onValue=${setName} help="1 to 100 letters; scenes and sources share names." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Copy the scene</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

export default function Scenes() {
  const [scene, setScene] = useState("Scene");
  const [scenes, setScenes] = useState(null);
  const [state, setState] = useState(null);
  const [shown, setShown] = useState(null);
  const [items, setItems] = useState(null);
  const [clip, setClip] = useState(null);
  // What the preview marks: the picked item of a scene and whether it frames every item.
  const [pick, setPick] = useState({ scene: null, id: null, frames: false });
  const framing = useAction();
  const load = useAction();
  const read = (name) => load.run(async () => {
    setItems(await call("listSceneItems", { params: { scene: name } }));
    setShown(name);
  });
  const listScenes = async () => {
    const state = await call("readScenes").catch(() => null);
    setScenes(state?.scenes ?? null);
    setState(state);
    return state;
  };
  // The scene on air first, when the Studio lists its scenes; else the name typed.
  const start = async () => {
    const state = await listScenes();
    const first = state?.current ?? state?.scenes?.[0]?.name ?? scene;
    setScene(first);
    await read(first);
  };
  useEffect(() => {
    start();
    call("readClipboard").then(setClip, () => setClip(null));
  }, []);
  useReady("scenes", items !== null || load.error !== null);

  const submit = (e) => {
    e.preventDefault();
    read(scene.trim());
  };
  const own = pick.scene === shown ? pick : { scene: shown, id: null, frames: false };
  // Shown at once, put back when the Studio refuses it.
  const choose = async (id, frames) => {
    const body = id === null ? { scene: shown, frames } : { scene: shown, id, frames, guides: true };
    const before = pick;
    setPick({ scene: shown, id, frames });
    try {
      await call("pickInPreview", { body });
    } catch (e) {
      setPick(before);
      throw e;
    }
  };
  return html`<${Page} title="Scenes" intro="The items of a Studio scene, top first: add a colour or a source of any kind, place, show or hide and stack them, see what they hold, shoot or record one; the program and Studio Mode; the sound every scene plays; the transition between scenes; the Studio's scene collections and profiles; and scene collections brought in from OBS and Streamlabs.">
    <form onSubmit=${submit} novalidate aria-label="Which scene">
      <div class="fields">${scenes && scenes.length
        ? html`<${SelectField} label="Scene" value=${scene} onValue=${setScene}
            options=${scenes.map((e) => [e.name, `${e.name}${e.current ? " (on air)" : ""}, ${e.items} items`])} />`
        : html`<${TextField} label="Scene" value=${scene} onValue=${setScene} />`}</div>
      <div class="actions"><button type="submit" disabled=${load.busy}>Show its items</button></div>
    </form>
    <${ErrorMessage} error=${load.error} />
    <${TransitionCard} />
    <${NamedTransitions} />
    <${SwitchRules} />
    <${NewSceneCard} onAdded=${async (made, vertical) => {
      await listScenes();
      if (vertical) return;
      setScene(made);
      await read(made);
    }} />
    <${SceneListCard} state=${state} onChanged=${async () => {
      const now = await listScenes();
      // The scene shown was removed: the one on air takes its place.
      if (now && shown !== null && !now.scenes.some((e) => e.name === shown)) {
        const next = now.current ?? now.scenes[0]?.name;
        setScene(next);
        await read(next);
      }
    }} />
    <${TopLayerCard} scenes=${scenes} />
    <${SourcesCard} items=${items} />
    <${PrivacyCard} />
    <${AudioCareCard} />
    <${StudioLibrary} />
    <${CollectionImports} />
    ${items && shown !== null ? html`<div class="stack">
      <${Card} title=${`Items of ${shown}`} id="scene-items">
        ${items.length === 0 ? html`<p class="muted">Nothing in this scene yet.</p>` : html`<ul class="plain stack">
          ${items.map((item, at) => html`<${ItemRow} key=${item.id} item=${item} scene=${shown} stackAt=${at}
            groups=${items.filter((i) => i.group)} onChanged=${() => read(shown)}
            clip=${clip} onClip=${setClip} picked=${own.id === item.id} onPick=${(id) => choose(id, own.frames)} />`)}
        </ul>`}
        <${CheckField} label="Draw every item's frame in the preview" checked=${own.frames}
          onValue=${(on) => framing.run(() => choose(own.id, on))} />
        <${ErrorMessage} error=${framing.error} />
      <//>
      <${ItemsTogether} scene=${shown} items=${items} onChanged=${() => read(shown)} />
      <${ClipboardCard} clip=${clip} scene=${shown} onClip=${setClip} onPasted=${() => read(shown)} />
      <${HistoryCard} items=${items} onStep=${() => read(shown)} />
      <${SceneOwnTransition} scene=${shown} entry=${scenes?.find((e) => e.name === shown)} onChanged=${listScenes} />
      <${CopyScene} scene=${shown} onCopied=${async (copy) => { await listScenes(); setScene(copy); await read(copy); }} />
      ${previewViewsShown ? html`<${PreviewViews} state=${state} pick=${pick}
          onPicked=${(scene, id) => setPick((was) => ({ scene, id, frames: was.scene === scene && was.frames }))}
          onMoved=${(scene) => scene === shown && read(shown)} />`
        : html`<${SceneThumbnail} scene=${shown} items=${items} />`}
      <${ProgramCard} state=${state} onChanged=${listScenes} />
      <${VerticalCanvasCard} state=${state} onChanged=${listScenes} />
      <${SoundChannels} />
      <${SceneSound} scene=${shown} />
      <${AddColour} scene=${shown} onAdded=${() => read(shown)} />
      <${AddSource} scene=${shown} onAdded=${() => read(shown)} />
    </div>` : null}
  <//>`;
}
