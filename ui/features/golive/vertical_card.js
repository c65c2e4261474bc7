// The vertical picture: drawn by the Studio's vertical scenes, or cut out of the
// main picture (the cut's layout, size, frame rate, bitrate and encoder; its
// boxes stay as saved), and where the FFmpeg the cut needs stands, with a look
// for it when it is missing. Choosing the cut never waits for FFmpeg.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, ErrorMessage, OkMessage, Pill, SelectField, TextField, useAction } from "../../lib/components.js";

const sources = [["canvas", "The Studio's vertical scenes"], ["cut", "Cut out of the main picture"]];
const layouts = [["camera_top", "Camera on top, game below"], ["small_camera", "Game with a small camera"],
  ["half_half", "Half camera, half game"], ["game_only", "Game only"]];
const sizes = [["1080x1920", "1080 × 1920"], ["720x1280", "720 × 1280"]];
const rates = [["30", "30 frames a second"], ["60", "60 frames a second"]];
const encoders = [["auto", "Pick for me"], ["processor", "The processor"]];

function ffmpegLine(f) {
  switch (f?.state) {
    case "ready": return ["ok", "FFmpeg is ready for the cut."];
    case "downloading": return ["idle", `Downloading FFmpeg… ${f.percent} %`];
    case "failed": return ["bad", `FFmpeg's download failed: ${f.reason}`];
    case "unsupported":
      return ["warn", "FFmpeg isn't on this computer. Install it from your system's packages, then look again."];
    default: return ["warn", "The cut needs FFmpeg, which wasn't found."];
  }
}

function Ffmpeg({ state, onLooked }) {
  const look = useAction();
  const [tone, text] = ffmpegLine(state);
  return html`<div role="group" aria-label="FFmpeg">
    <p role="status" aria-label="FFmpeg"><${Pill} tone=${tone}>FFmpeg<//> ${text}</p>
    ${state?.state === "ready" ? null : html`<div class="actions">
      <button type="button" disabled=${look.busy} onClick=${() => look.run(async () => {
        await call("findFfmpeg");
        await onLooked();
      })}>
        ${look.busy ? "Looking…" : "Look for FFmpeg"}</button>
    </div>`}
    <${ErrorMessage} error=${look.error} />
  </div>`;
}

function CutForm({ cut, onSaved }) {
  const [draft, setDraft] = useState(cut);
  const saving = useAction();
  useEffect(() => setDraft(cut), [JSON.stringify(cut)]);
  const set = (key, number) => (value) => setDraft((d) => ({ ...d, [key]: number ? Number(value) : value }));
  const setSize = (value) => {
    const [width, height] = value.split("x").map(Number);
    setDraft((d) => ({ ...d, width, height }));
  };
  const placed = placeError(saving.error, [[/^camera_share:/, "camera_share"], [/^kbps:/, "kbps"], [/^fps:/, "fps"],
    [/^size:/, "size"], [/^(game|camera):/, "layout"]], ["layout", "camera_share", "kbps", "fps", "encoder"]);
  const submit = async (e) => {
    e.preventDefault();
    const saved = await saving.run(() => call("setVerticalCut", { body: draft }));
    if (saved) await onSaved();
  };
  return html`<form onSubmit=${submit} novalidate aria-label="The cut">
    <div class="fields">
      <${SelectField} label="Layout" value=${draft.layout} onValue=${set("layout")} options=${layouts}
        error=${placed.fields.layout} />
      <${TextField} label="Camera share (percent of the height)" type="number" min="20" max="60"
        value=${draft.camera_share} onValue=${set("camera_share", true)} error=${placed.fields.camera_share} />
      <${SelectField} label="Size" value=${`${draft.width}x${draft.height}`} onValue=${setSize} options=${sizes}
        error=${placed.fields.size} />
      <${SelectField} label="Frame rate" value=${String(draft.fps)} onValue=${set("fps", true)} options=${rates}
        error=${placed.fields.fps} />
      <${TextField} label="Bitrate (kb/s)" type="number" min="1000" max="12000" value=${draft.kbps}
        onValue=${set("kbps", true)} error=${placed.fields.kbps} help="1,000 to 12,000." />
      <${SelectField} label="Encoder" value=${draft.encoder} onValue=${set("encoder")} options=${encoders} />
    </div>
    <${ErrorMessage} error=${placed.form} />
    <div class="actions">
      <button type="submit" disabled=${saving.busy}>Save the cut</button>
      ${saving.done ? html`<${OkMessage}>The cut is saved.<//>` : null}
    </div>
  </form>`;
}

export function VerticalCard({ view, onSaved }) {
  const choose = useAction();
  const source = view.cut.source;
  const pick = (value) => choose.run(async () => {
    await call("setVerticalSource", { body: { source: value } });
    await onSaved();
  });
  return html`<${Card} title="Vertical picture" id="vertical">
    <p class="muted">What vertical destinations get: the Studio's own vertical scenes, or a cut of the main picture.</p>
    <div class="fields">
      <${SelectField} label="The vertical picture comes from" value=${source} onValue=${pick} options=${sources}
        disabled=${choose.busy} />
    </div>
    <${ErrorMessage} error=${choose.error} />
    ${source === "cut" ? html`
      <${Ffmpeg} state=${view.cut.ffmpeg} onLooked=${onSaved} />
      <${CutForm} cut=${view.cut.config} onSaved=${onSaved} />` : null}
  <//>`;
}
