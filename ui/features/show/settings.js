// The show settings on the show page: the scenes of the three phases, the
// countdown and what happens at zero, what the show switches on and off, the
// sources the pre-flight watches and the live watch's limits. Only changed
// members are sent; `at_zero` and `watch` go whole, as the program takes them.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useDocumentForm } from "../../lib/document_form.js";
import { Card, CheckField, ErrorMessage, OkMessage, SelectField, TextArea, TextField } from "../../lib/components.js";

const plain = [
  "preset_id", "starting_scene", "countdown_s", "live_scene", "alerts_on", "discord", "bot_on", "replay_buffer",
  "start_stream", "ending_scene", "stop_stream", "stop_delay_s", "recap_message", "mic_sources", "cam_sources",
  "min_disk_gb",
];
const numbers = ["countdown_s", "stop_delay_s", "min_disk_gb"];
const watchNumbers = ["mic_silent_s", "camera_black_s", "camera_frozen_s", "destination_down_s"];
const lists = ["mic_sources", "cam_sources"];
// Each refusal begins with the member it is about.
const rules = [
  [/^at_zero\.chat:/, "at_zero_chat"], [/^at_zero:/, "at_zero_chat"],
  ...watchNumbers.map((m) => [new RegExp(`^watch\\.${m}:`), `watch_${m}`]), [/^watch:/, "watch_mic_silent_s"],
  ...plain.map((m) => [new RegExp(`^${m}:`), m]),
];

const lines = (text) => text.split("\n").map((l) => l.trim()).filter((l) => l !== "");
// A number field's text: a number when it reads as one, else as written, for the program to refuse in its words.
const numberOf = (text) => (text.trim() !== "" && Number.isFinite(Number(text)) ? Number(text) : text);

const draftOf = (c) => {
  const d = { ...c, at_zero: { ...c.at_zero, chat: c.at_zero.chat ?? "" }, watch: { ...c.watch } };
  for (const m of ["preset_id", "starting_scene", "live_scene", "ending_scene", "recap_message"]) d[m] = c[m] ?? "";
  for (const m of numbers) d[m] = String(c[m]);
  for (const m of watchNumbers) d.watch[m] = String(c.watch[m]);
  for (const m of lists) d[m] = c[m].join("\n");
  return d;
};

function changes(saved, draft) {
  const out = {};
  for (const m of plain) {
    let value = draft[m];
    if (numbers.includes(m)) value = numberOf(value);
    else if (lists.includes(m)) value = lines(value);
    else if (m === "recap_message" && value.trim() === "") value = null;
    else if (typeof value === "string" && value === "" && saved[m] === null) value = null;
    if (JSON.stringify(value) !== JSON.stringify(saved[m])) out[m] = value;
  }
  const atZero = { ...draft.at_zero, chat: draft.at_zero.chat.trim() === "" ? null : draft.at_zero.chat };
  if (JSON.stringify(atZero) !== JSON.stringify(saved.at_zero)) out.at_zero = atZero;
  const watch = { ...draft.watch };
  for (const m of watchNumbers) watch[m] = numberOf(watch[m]);
  if (JSON.stringify(watch) !== JSON.stringify(saved.watch)) out.watch = watch;
  return out;
}

export default function ShowSettings({ presets }) {
  const { saved, draft, setDraft, read, save, store } = useDocumentForm("readShowConfig", draftOf);
  if (!draft) return html`<${Card} title="Show settings" id="show-settings"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const setIn = (part, key) => (value) => setDraft((d) => ({ ...d, [part]: { ...d[part], [key]: value } }));
  const fields = [...plain, "at_zero_chat", ...watchNumbers.map((m) => `watch_${m}`)];
  const placed = placeError(save.error, rules, fields);
  const error = (f) => placed.fields[f];
  const submit = (e) => {
    e.preventDefault();
    store(() => call("changeShowConfig", { body: changes(saved, draft) }));
  };
  const presetChoices = [["", "None"], ...presets.map((p) => [p.id, p.name])];
  if (draft.preset_id && !presets.some((p) => p.id === draft.preset_id)) presetChoices.push([draft.preset_id, "A deleted preset"]);
  return html`<${Card} title="Show settings" id="show-settings">
    <form onSubmit=${submit} novalidate aria-label="Show settings">
      <h3>Start</h3>
      <div class="fields">
        <${SelectField} label="Stream info at the start" value=${draft.preset_id} onValue=${set("preset_id")}
          options=${presetChoices} error=${error("preset_id")} help="A preset of the stream info card, put on the platforms." />
        <${TextField} label="Starting scene" value=${draft.starting_scene} onValue=${set("starting_scene")}
          error=${error("starting_scene")} help="Empty: stay on the scene on air." />
        <${TextField} label="Countdown (seconds)" type="number" inputmode="numeric" value=${draft.countdown_s}
          onValue=${set("countdown_s")} error=${error("countdown_s")} help="10 to 3600, or 0 for no countdown." />
        <${TextField} label="Live scene" value=${draft.live_scene} onValue=${set("live_scene")} error=${error("live_scene")} />
        <${CheckField} label="Start the stream" checked=${draft.start_stream} onValue=${set("start_stream")} />
        <${CheckField} label="Alerts play" checked=${draft.alerts_on} onValue=${set("alerts_on")} />
        <${CheckField} label="Chat bot on" checked=${draft.bot_on} onValue=${set("bot_on")} />
        <${CheckField} label="Post to Discord" checked=${draft.discord} onValue=${set("discord")} />
        <${CheckField} label="Start the replay buffer" checked=${draft.replay_buffer} onValue=${set("replay_buffer")} />
      </div>
      <h3>At zero</h3>
      <div class="fields">
        <${CheckField} label="Switch to the live scene" checked=${draft.at_zero.switch} onValue=${setIn("at_zero", "switch")} />
        <${CheckField} label="Unmute the microphones" checked=${draft.at_zero.unmute} onValue=${setIn("at_zero", "unmute")} />
        <${CheckField} label="Start streaming" checked=${draft.at_zero.start_stream} onValue=${setIn("at_zero", "start_stream")} />
        <${CheckField} label="Start recording" checked=${draft.at_zero.record} onValue=${setIn("at_zero", "record")} />
        <${CheckField} label="Drop a marker" checked=${draft.at_zero.marker} onValue=${setIn("at_zero", "marker")} />
        <${TextField} label="Say in chat" value=${draft.at_zero.chat} onValue=${setIn("at_zero", "chat")} wide
          error=${error("at_zero_chat")} help="One line of up to 400 characters; empty: say nothing." />
      </div>
      <h3>End</h3>
      <div class="fields">
        <${TextField} label="Ending scene" value=${draft.ending_scene} onValue=${set("ending_scene")} error=${error("ending_scene")} />
        <${CheckField} label="Stop the stream" checked=${draft.stop_stream} onValue=${set("stop_stream")} />
        <${TextField} label="Stop after (seconds)" type="number" inputmode="numeric" value=${draft.stop_delay_s}
          onValue=${set("stop_delay_s")} error=${error("stop_delay_s")} help="0 to 600." />
        <${TextArea} label="Thank-you message" value=${draft.recap_message} onValue=${set("recap_message")} wide
          error=${error("recap_message")} help="Up to 400 characters; {thanks} names your supporters. Empty: none." />
      </div>
      <h3>Pre-flight and live watch</h3>
      <div class="fields">
        <${TextArea} label="Microphones" value=${draft.mic_sources} onValue=${set("mic_sources")}
          error=${error("mic_sources")} help="One source name a line, 10 at most." />
        <${TextArea} label="Cameras" value=${draft.cam_sources} onValue=${set("cam_sources")}
          error=${error("cam_sources")} help="One source name a line, 10 at most." />
        <${TextField} label="Free disk space needed (GB)" type="number" inputmode="numeric" value=${draft.min_disk_gb}
          onValue=${set("min_disk_gb")} error=${error("min_disk_gb")} help="Up to 10000." />
        <${CheckField} label="Watch the stream while live" checked=${draft.watch.on} onValue=${setIn("watch", "on")} />
        <${TextField} label="Silent microphone after (seconds)" type="number" inputmode="numeric"
          value=${draft.watch.mic_silent_s} onValue=${setIn("watch", "mic_silent_s")} error=${error("watch_mic_silent_s")}
          help="30 to 1800, or 0 for off." />
        <${TextField} label="Black camera after (seconds)" type="number" inputmode="numeric"
          value=${draft.watch.camera_black_s} onValue=${setIn("watch", "camera_black_s")}
          error=${error("watch_camera_black_s")} help="5 to 600, or 0 for off." />
        <${TextField} label="Frozen camera after (seconds)" type="number" inputmode="numeric"
          value=${draft.watch.camera_frozen_s} onValue=${setIn("watch", "camera_frozen_s")}
          error=${error("watch_camera_frozen_s")} help="10 to 600, or 0 for off." />
        <${TextField} label="Destination down after (seconds)" type="number" inputmode="numeric"
          value=${draft.watch.destination_down_s} onValue=${setIn("watch", "destination_down_s")}
          error=${error("watch_destination_down_s")} help="10 to 600, or 0 for off." />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${save.busy}>Save the show settings</button>
        ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
      </div>
    </form>
  <//>`;
}
