// The Studio's other shortcut keys: one field for each action that needs no
// name, and a way to bind a key to an action on a scene, a source or a filter
// (switch to a scene, show or hide an item, hold it shown while the key is down,
// push-to-talk...). The bindings travel in the settings' "hotkeys" map, the
// action name with its names after a colon ("show:" scene, line feed, item).
import { html, useState } from "../../lib/html.js";
import { SelectField, TextField } from "../../lib/components.js";
import { ShortcutField } from "./shortcut_field.js";

export const plainShortcuts = [
  ["record", "Start or stop recording"], ["start_record", "Start recording"], ["stop_record", "Stop recording"],
  ["pause_record", "Pause or resume recording"], ["unpause_record", "Resume recording"],
  ["split_record", "Go on recording in a new file"], ["chapter", "Add a chapter mark"],
  ["replay", "Start or stop the replay buffer"], ["start_replay", "Start the replay buffer"],
  ["stop_replay", "Stop the replay buffer"], ["save_replay", "Save the replay"],
  ["virtualcam", "Start or stop the virtual camera"], ["start_virtualcam", "Start the virtual camera"],
  ["stop_virtualcam", "Stop the virtual camera"],
  ["studio_mode", "Studio Mode on or off"], ["transition", "Transition the preview to program"],
  ["swap_scenes", "Swap preview and program"], ["fade_to_black", "Fade to black"],
  ["screenshot", "Screenshot of the program"],
  ["vertical:show_preview", "Show the vertical picture"], ["vertical:hide_preview", "Hide the vertical picture"],
  ["vertical:toggle_preview", "Show or hide the vertical picture"],
  ["vertical:screenshot", "Screenshot of the vertical picture"],
  ["performance_mode", "Pause or resume the preview"], ["performance_mode_on", "Pause the preview"],
  ["performance_mode_off", "Resume the preview"], ["undo", "Undo"], ["redo", "Redo"],
];

// Each kind: its action prefix, what it is called, and the names it takes.
const namedKinds = [
  ["scene:", "Switch to a scene", ["Scene"]],
  ["show:", "Show an item", ["Scene", "Item"]],
  ["hide:", "Hide an item", ["Scene", "Item"]],
  ["push_show:", "Keep an item shown while held", ["Scene", "Item"]],
  ["push_hide:", "Keep an item hidden while held", ["Scene", "Item"]],
  ["filter:", "Turn a filter on or off", ["Source", "Filter"]],
  ["push_filter_on:", "Keep a filter on while held", ["Source", "Filter"]],
  ["push_filter_off:", "Keep a filter off while held", ["Source", "Filter"]],
  ["mute:", "Mute or unmute a source", ["Source"]],
  ["push_to_talk:", "Push to talk", ["Source"]],
  ["push_to_mute:", "Push to mute", ["Source"]],
  ["screenshot:", "Screenshot of a scene or source", ["Scene or source"]],
  ["media_play_pause:", "Play or pause a media source", ["Source"]],
  ["media_restart:", "Restart a media source", ["Source"]],
  ["media_stop:", "Stop a media source", ["Source"]],
  ["media_next:", "Next in a media source", ["Source"]],
  ["media_previous:", "Previous in a media source", ["Source"]],
  ["quick:", "Quick transition", ["Number (1 to 10)"]],
];

const plainNames = new Set(plainShortcuts.map(([action]) => action));
const shownHere = new Set(["go_live", "end_stream"]);

// "show:Live\nCam" → "Show an item: Live, Cam".
export function describeAction(action) {
  const kind = namedKinds.find(([prefix]) => action.startsWith(prefix));
  if (!kind) return action;
  return `${kind[1]}: ${action.slice(kind[0].length).split("\n").join(", ")}`;
}

export function MoreShortcuts({ hotkeys, onChange }) {
  const [kind, setKind] = useState(namedKinds[0][0]);
  const [names, setNames] = useState([]);
  const [keys, setKeys] = useState("");
  const picked = namedKinds.find(([prefix]) => prefix === kind);
  const set = (action, value) => onChange({ ...hotkeys, [action]: value });
  const named = Object.entries(hotkeys ?? {})
    .filter(([action, value]) => value && !plainNames.has(action) && !shownHere.has(action));
  const filled = picked[2].every((_, i) => (names[i] ?? "").trim() !== "");
  const add = () => {
    set(`${kind}${picked[2].map((_, i) => names[i].trim()).join("\n")}`, keys);
    setNames([]);
    setKeys("");
  };
  return html`<details class="stack" id="studio-more-shortcuts">
    <summary>More shortcuts</summary>
    ${plainShortcuts.map(([action, label]) => html`<${ShortcutField} key=${action} label=${`${label} shortcut`}
      value=${hotkeys?.[action] ?? ""} onValue=${(value) => set(action, value)} />`)}
    <h3>Shortcuts for a scene, a source or a filter</h3>
    ${named.length === 0 ? html`<p>None yet.</p>` : html`<ul aria-label="Named shortcuts">
      ${named.map(([action, value]) => html`<li key=${action}>${describeAction(action)} — ${value}
        <button type="button" onClick=${() => set(action, "")}>Remove ${describeAction(action)}</button></li>`)}
    </ul>`}
    <${SelectField} label="Action" value=${kind} onValue=${(v) => { setKind(v); setNames([]); }}
      options=${namedKinds.map(([prefix, label]) => [prefix, label])} />
    ${picked[2].map((label, i) => html`<${TextField} key=${`${kind}${i}`} label=${label} value=${names[i] ?? ""}
      onValue=${(v) => setNames(Object.assign([...names], { [i]: v }))} />`)}
    <${ShortcutField} label="Keys for the action" value=${keys} onValue=${setKeys} />
    <div class="actions"><button type="button" disabled=${!filled || !keys} onClick=${add}>Add the shortcut</button></div>
  </details>`;
}
