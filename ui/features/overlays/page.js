// Overlays: browser-source pages for OBS or any browser. Make one, rename it,
// copy its address or put it into OBS with one click, give it a new address,
// delete it, and watch it live in a sandboxed frame. Below them, the music
// their music layers show.
import { html, useEffect, useRef, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { savedList } from "../../lib/saved_list.js";
import { MusicCard } from "./music_card.js";
import {
  Card, ConfirmButton, CopyButton, ErrorMessage, OkMessage, Page, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";

const savedOverlays = savedList("listOverlays");

const presets = [["starter", "Alerts, chat and events"], ["alerts_only", "Alerts only"], ["chat_only", "Chat only"], ["blank", "Empty"]];

function CreateCard() {
  const [name, setName] = useState("");
  const [preset, setPreset] = useState("starter");
  const [width, setWidth] = useState("");
  const [height, setHeight] = useState("");
  const create = useAction();
  const placed = placeError(create.error, [
    [/width and height|canvas/, "width"],
    [/name/, "name"],
  ], ["name", "preset", "width", "height"]);
  const submit = async (e) => {
    e.preventDefault();
    const body = { name, preset };
    if (width.trim() !== "") body.width = Number(width);
    if (height.trim() !== "") body.height = Number(height);
    const made = await create.run(() => call("createOverlay", { body }));
    if (made) {
      savedOverlays.put(made);
      setName("");
    }
  };
  return html`<${Card} title="New overlay" id="new-overlay">
    <form onSubmit=${submit} novalidate aria-label="New overlay">
      <div class="fields">
        <${TextField} label="Name" value=${name} onValue=${setName} error=${placed.fields.name} help="Up to 60 characters." />
        <${SelectField} label="Start with" value=${preset} onValue=${setPreset} options=${presets} />
        <${TextField} label="Width (pixels)" type="number" inputmode="numeric" value=${width} onValue=${setWidth}
          placeholder="1920" error=${placed.fields.width} help="320 to 7680; leave both sizes empty for 1920 × 1080." />
        <${TextField} label="Height (pixels)" type="number" inputmode="numeric" value=${height} onValue=${setHeight}
          placeholder="1080" error=${placed.fields.height} help="180 to 4320." />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions"><button type="submit" class="primary" disabled=${create.busy}>Make the overlay</button></div>
    </form>
  <//>`;
}

// The overlay page at its own canvas size, scaled down into the card.
function Preview({ overlay }) {
  const box = useRef(null);
  const [scale, setScale] = useState(0);
  useEffect(() => {
    const el = box.current;
    if (!el) return undefined;
    const fit = () => setScale(el.clientWidth / overlay.width);
    fit();
    const watch = new ResizeObserver(fit);
    watch.observe(el);
    return () => watch.disconnect();
  }, [overlay.width]);
  return html`<div class="preview" ref=${box} style=${`aspect-ratio: ${overlay.width} / ${overlay.height}`}>
    ${scale > 0 ? html`<iframe src=${overlay.url} sandbox="allow-scripts" title=${`Live preview of ${overlay.name}`}
      width=${overlay.width} height=${overlay.height} style=${`transform: scale(${scale})`} loading="lazy"></iframe>` : null}
  </div>`;
}

function OverlayItem({ overlay }) {
  const [name, setName] = useState(overlay.name);
  const [showPreview, setShowPreview] = useState(false);
  const rename = useAction();
  const rotate = useAction();
  const remove = useAction();
  const toObs = useAction();
  const placed = placeError(rename.error, [[/name/, "name"]], ["name"]);
  // The preview closes before its address stops working, so the page in it
  // never asks the old address for the files it loads as it goes.
  const closingPreview = async () => {
    const shown = showPreview;
    setShowPreview(false);
    await new Promise((resolve) => setTimeout(resolve));
    return shown;
  };
  const saveName = async (e) => {
    e.preventDefault();
    const body = { name, width: overlay.width, height: overlay.height, widgets: overlay.widgets };
    const saved = await rename.run(() => call("editOverlay", { params: { id: overlay.id }, body }));
    if (saved) savedOverlays.put(saved);
  };
  return html`<${Card} title=${overlay.name} level=${3}>
    <form class="row" onSubmit=${saveName} novalidate aria-label=${`Rename ${overlay.name}`}>
      <${TextField} label="Name" value=${name} onValue=${setName} error=${placed.fields.name} />
      <button type="submit" disabled=${rename.busy || name === overlay.name}>Rename</button>
    </form>
    <${ErrorMessage} error=${placed.form} />
    <div class="field wide">
      <label for=${`url-${overlay.id}`}>Browser-source address</label>
      <div class="row">
        <input id=${`url-${overlay.id}`} class="secret" readonly value=${overlay.url} onFocus=${(e) => e.currentTarget.select()} />
        <${CopyButton} text=${overlay.url} what=${`the address of ${overlay.name}`} />
      </div>
      <span class="help">Add it to OBS as a browser source of ${overlay.width} × ${overlay.height}, or let Add to OBS
        put it into OBS's program scene.</span>
    </div>
    <div class="actions">
      <button type="button" aria-expanded=${showPreview ? "true" : "false"} onClick=${() => setShowPreview(!showPreview)}>
        ${showPreview ? "Hide the preview" : "Show a live preview"}</button>
      <button type="button" aria-label=${`Add to OBS: ${overlay.name}`} disabled=${toObs.busy}
        onClick=${() => toObs.run(() => call("addOverlayToObs", { params: { id: overlay.id } }))}>Add to OBS</button>
      <${ConfirmButton} label="New address" what=${`for ${overlay.name}`} danger=${false}
        question="The old address stops working at once. Go on?" yes="Make a new address"
        onConfirm=${async () => {
          const shown = await closingPreview();
          const renewed = await rotate.run(() => call("newOverlayAddress", { params: { id: overlay.id } }));
          if (renewed) savedOverlays.put(renewed);
          setShowPreview(shown);
        }} />
      <${ConfirmButton} label="Delete" what=${overlay.name} question=${`Delete ${overlay.name}? Its address stops working.`}
        yes="Delete" onConfirm=${async () => {
          const shown = await closingPreview();
          const gone = await remove.run(async () => {
            await call("deleteOverlay", { params: { id: overlay.id } });
            return true;
          });
          if (gone) savedOverlays.remove(overlay.id);
          else setShowPreview(shown);
        }} />
    </div>
    ${toObs.done ? html`<${OkMessage}>${toObs.done.created
      ? `OBS shows it as "${toObs.done.source}" in the scene "${toObs.done.scene}".`
      : `"${toObs.done.source}" in OBS shows this page again, in the scene "${toObs.done.scene}".`}<//>` : null}
    ${rotate.done ? html`<${OkMessage}>A new address is in place; copy it into OBS again.<//>` : null}
    <${ErrorMessage} error=${toObs.error || rotate.error || remove.error} />
    ${showPreview ? html`<${Preview} key=${overlay.url} overlay=${overlay} />` : null}
  <//>`;
}

export default function Overlays() {
  const { records: overlays, loaded, error } = savedOverlays.use();
  useReady("overlays", loaded || error !== null);
  return html`<${Page} title="Overlays" intro="Pages for OBS or any browser that show your alerts, chat and events.">
    <div class="stack">
      <${CreateCard} />
      <${Card} title="Your overlays" id="overlays">
        <${ErrorMessage} error=${error} />
        ${loaded && !overlays.length ? html`<p class="muted">No overlays yet. Make one above, then add its address to OBS as a browser source.</p>` : null}
        ${overlays.map((o) => html`<${OverlayItem} key=${o.id} overlay=${o} />`)}
      <//>
      <${MusicCard} />
    </div>
  <//>`;
}
