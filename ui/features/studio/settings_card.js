// The Studio's output settings: the canvas and frame rate, the encoder and its
// bitrates, where recordings go, the recording's own quality, size and bitrate, and
// the Studio's shortcut keys (going live and ending the stream first, every other
// action under "More shortcuts"). A save sends the whole document as the Studio gave it with the
// changes, and says what applies only later.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";
import { ShortcutField } from "./shortcut_field.js";
import { MoreShortcuts } from "./more_shortcuts.js";

const sizes = [[1280, 720], [1600, 900], [1920, 1080], [2560, 1440], [3840, 2160], [1080, 1920]];
const rates = [24, 25, 30, 48, 50, 60, 120];
const soundRates = [64, 96, 128, 160, 192, 256, 320];
const formats = ["mp4", "mov", "fmp4", "fmov", "mkv", "flv", "ts", "hls"];
const qualities = [["stream", "Same as stream"], ["high", "High"], ["balanced", "Balanced"], ["lossless", "Lossless"],
  ["custom", "Custom"]];
const recordingSizes = [[640, 360], [854, 480], [1280, 720], [1920, 1080], [2560, 1440], [3840, 2160]];
// The show's two keys, always in sight.
const shortcutActions = [["go_live", "Go live shortcut"], ["end_stream", "End stream shortcut"]];

// "" is the canvas's own size; a stored size the list lacks is offered too.
function recordingSizeOptions(settings) {
  const now = settings.record_scale;
  const listed = !now || recordingSizes.some(([w, h]) => w === now[0] && h === now[1]);
  const all = listed ? recordingSizes : [now, ...recordingSizes];
  return [["", "The canvas's"], ...all.map(([w, h]) => [`${w}x${h}`, `${w}×${h}`])];
}

function sizeOptions(settings) {
  const now = [settings.width, settings.height];
  const all = sizes.some(([w, h]) => w === now[0] && h === now[1]) ? sizes : [now, ...sizes];
  return all.map(([w, h]) => [`${w}x${h}`, `${w}×${h}`]);
}

export function SettingsCard() {
  const read = useAction();
  const save = useAction();
  const [settings, setSettings] = useState(null);
  const [form, setForm] = useState(null);
  const [saved, setSaved] = useState(null);
  const take = (s) => {
    setSettings(s);
    const recordSize = s.record_scale ? `${s.record_scale[0]}x${s.record_scale[1]}` : "";
    setForm({ ...s, size: `${s.width}x${s.height}`, folder: s.record_folder ?? "", record_size: recordSize });
  };
  useEffect(() => {
    read.run(async () => take(await call("readStudioSettings")));
  }, []);
  const set = (key) => (value) => setForm({ ...form, [key]: value });
  const submit = (e) => {
    e.preventDefault();
    setSaved(null);
    const [width, height] = form.size.split("x").map(Number);
    const { size: _size, folder, record_size: recordSize, ...rest } = form;
    const hotkeys = Object.fromEntries(Object.entries(form.hotkeys ?? {}).filter(([, keys]) => keys));
    const body = {
      ...rest, width, height, fps: Number(form.fps), video_kbps: Number(form.video_kbps),
      audio_kbps: Number(form.audio_kbps), record_folder: folder.trim() === "" ? null : folder.trim(), hotkeys,
      record_scale: recordSize === "" ? null : recordSize.split("x").map(Number),
      record_kbps: Number(form.record_kbps ?? 0),
    };
    save.run(async () => {
      const answer = await call("saveStudioSettings", { body });
      take(answer.settings);
      setSaved(answer);
    });
  };
  return html`<${Card} title="Output settings" id="studio-settings">
    <${ErrorMessage} error=${read.error} />
    ${settings && form ? html`<form class="stack" onSubmit=${submit}>
      <${SelectField} label="Canvas" value=${form.size} onValue=${set("size")} options=${sizeOptions(settings)} />
      <${SelectField} label="Frame rate" value=${String(form.fps)} onValue=${set("fps")}
        options=${rates.map((r) => [String(r), `${r} fps`])} />
      <${SelectField} label="Encoder" value=${form.encoder} onValue=${set("encoder")}
        options=${[["hardware", "The graphics card's, when there is one"], ["software", "x264 on the processor"]]} />
      <${TextField} label="Video bitrate (kbps)" type="number" min="500" max="60000" value=${String(form.video_kbps)}
        onValue=${set("video_kbps")} />
      <${SelectField} label="Sound bitrate" value=${String(form.audio_kbps)} onValue=${set("audio_kbps")}
        options=${soundRates.map((r) => [String(r), `${r} kbps`])} />
      <${SelectField} label="Recording format" value=${form.record_format} onValue=${set("record_format")}
        options=${formats.map((f) => [f, f.toUpperCase()])} />
      <${SelectField} label="Recording quality" value=${form.record_quality} onValue=${set("record_quality")}
        options=${qualities} />
      <${SelectField} label="Recording size" value=${form.record_size} onValue=${set("record_size")}
        options=${recordingSizeOptions(settings)} help="Same as stream records at the stream's size." />
      <${TextField} label="Recording bitrate (kbps)" type="number" min="0" max="60000"
        value=${String(form.record_kbps ?? 0)} onValue=${set("record_kbps")}
        help="With the Custom quality; 0 records at the stream's bitrate." />
      <${TextField} label="Recording folder" value=${form.folder} onValue=${set("folder")} wide
        help=${`A full folder path; left empty, recordings go to ${settings.record_folder_default || "the default folder"}.`} />
      ${shortcutActions.map(([action, label]) => html`<${ShortcutField} key=${action} label=${label}
        value=${form.hotkeys?.[action] ?? ""} onValue=${(keys) => setForm({ ...form, hotkeys: { ...form.hotkeys, [action]: keys } })} />`)}
      <${MoreShortcuts} hotkeys=${form.hotkeys ?? {}} onChange=${(hotkeys) => setForm({ ...form, hotkeys })} />
      <div class="actions"><button type="submit" class="primary" disabled=${save.busy}>Save output settings</button></div>
    </form>` : null}
    <${ErrorMessage} error=${save.error} />
    ${saved ? html`<${OkMessage}>${saved.restart_detail ?? saved.restart ?? "Saved. Every change is in effect now."}<//>` : null}
  <//>`;
}
