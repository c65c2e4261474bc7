// The stream's markers: one dropped by hand with a label, the markers of this
// stream (or the last day) as they come in on the live "marker" frame, each
// one deleted, and all of them saved as a spreadsheet, a list or YouTube chapters.
import { html, useCallback, useEffect, useState } from "../../lib/html.js";
import { call, download } from "../../lib/api.js";
import { useFrame } from "../../lib/live.js";
import { Card, ErrorMessage, TextField, useAction, when } from "../../lib/components.js";

const exports = [["csv", "Spreadsheet (CSV)"], ["txt", "Plain list"], ["youtube", "YouTube chapters"]];

function timeInto(offset) {
  if (offset === null) return "--:--:--";
  const s = Math.floor(offset / 1000);
  const two = (n) => String(n).padStart(2, "0");
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

function saveFile({ text, fileName, type }) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = fileName;
  link.click();
  URL.revokeObjectURL(link.href);
}

export default function Markers() {
  const [markers, setMarkers] = useState(null);
  const [label, setLabel] = useState("");
  const read = useAction();
  const drop = useAction();
  const remove = useAction();
  const save = useAction();
  useEffect(() => {
    read.run(async () => setMarkers(await call("listMarkers")));
  }, []);
  // Markers from the show, clips and the moments arrive here as well as the ones dropped here.
  useFrame("marker", useCallback((m) => setMarkers((list) => (list ?? []).filter((x) => x.id !== m.id).concat([m])), []));
  const dropOne = () => drop.run(async () => {
    await call("dropMarker", { body: { label } });
    setLabel("");
  });
  const deleteOne = (id) => remove.run(async () => {
    await call("deleteMarker", { params: { id } });
    setMarkers((list) => list.filter((m) => m.id !== id));
  });
  return html`<${Card} title="Markers" id="markers">
    <div class="row">
      <${TextField} label="Label" value=${label} onValue=${setLabel} maxlength="200" help="Empty: “Marker”." />
      <button type="button" class="primary" disabled=${drop.busy} onClick=${dropOne}>Drop a marker</button>
    </div>
    <${ErrorMessage} error=${drop.error} />
    <${ErrorMessage} error=${read.error} />
    ${markers === null ? null : markers.length === 0 ? html`<p class="muted">No markers in this stream or the last day.</p>`
      : html`<ul class="markers">${markers.map((m) => html`<li key=${m.id}>
          <span class="mono">${timeInto(m.offset_ms)}</span> ${m.label || "(no label)"}
          <span class="muted">${m.kind}${m.clip ? " · clip saved" : ""} · ${when(m.at)}</span>
          <button type="button" disabled=${remove.busy} onClick=${() => deleteOne(m.id)}
            aria-label=${`Delete the marker ${m.label}`}>Delete</button>
        </li>`)}</ul>`}
    <${ErrorMessage} error=${remove.error} />
    <div class="actions" id="marker-exports">
      ${exports.map(([format, name]) => html`<button type="button" key=${format} disabled=${save.busy}
        onClick=${() => save.run(async () => saveFile(await download("exportMarkers", { query: { format } })))}>Save as ${name}</button>`)}
    </div>
    <${ErrorMessage} error=${save.error} />
  <//>`;
}
