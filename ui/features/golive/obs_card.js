// The external OBS that streams into this computer: whether it answers, points
// here and streams, what it streamed to before, its Aitum Multistream outputs
// (with the user's word that they know those stream from OBS itself) and Aitum
// Vertical's stream, with sending each here and putting it back.
// OBS's own answer after a change is what the card then shows. Beside it, a
// still of the program picture.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, OkMessage, Pill, useAction } from "../../lib/components.js";
import { platformName } from "../../lib/words.js";

// Aitum Multistream's outputs stream from OBS itself, beside what Corvalith
// sends on; the user's word that they know it is kept with go-live's settings.
function AitumOutputs({ outputs, ok, onOk }) {
  const saving = useAction();
  if (outputs === null) return null;
  if (outputs.length === 0) return html`<p class="muted">Aitum Multistream has no outputs.</p>`;
  return html`<ul class="list" aria-label="Aitum Multistream outputs">
    ${outputs.map((o, i) => html`<li key=${i}><strong>${o.name}</strong>
      <span class="muted">${o.platform ? ` ${platformName(o.platform)}` : " another service"}</span>
      ${" "}<${Pill} tone=${o.live ? "ok" : "idle"}>${o.live ? "Live" : "Off"}<//></li>`)}
  </ul>
  <${CheckField} label="I know OBS streams these outputs itself, beside what Corvalith sends on" checked=${ok}
    disabled=${saving.busy} onValue=${(on) => saving.run(async () => {
      await call("setAitumOk", { body: { ok: on } });
      await onOk();
    })} />
  <${ErrorMessage} error=${saving.error} />`;
}

function VerticalPart({ vertical, onVertical }) {
  const change = useAction();
  const run = (name) => change.run(async () => {
    onVertical(await call(name));
    return name === "sendVerticalHere" ? "Aitum Vertical now streams here." : "Aitum Vertical's own setting is back.";
  });
  if (vertical === null) return null;
  return html`<div role="group" aria-label="Aitum Vertical">
    <p>
      <strong>Aitum Vertical</strong>${" "}
      <${Pill} tone=${vertical.points_here ? "ok" : "idle"}>${vertical.points_here ? "Streams here" : "Not pointed here"}<//>
      ${vertical.streaming ? html` <${Pill} tone="warn">Streaming<//>` : null}
      ${vertical.before ? html`<span class="muted"> Before: ${vertical.before}</span>` : null}
    </p>
    <div class="actions">
      <button type="button" disabled=${change.busy} onClick=${() => run("sendVerticalHere")}>Send the vertical here</button>
      <button type="button" disabled=${change.busy} onClick=${() => run("putVerticalBack")}>Put the vertical back</button>
    </div>
    <${ErrorMessage} error=${change.error} />
    ${typeof change.done === "string" ? html`<${OkMessage}>${change.done}<//>` : null}
  </div>`;
}

// A still of what goes out: the Studio's scene on air, else OBS's.
export function ProgramPicture() {
  const take = useAction();
  const p = take.done;
  return html`<${Card} title="Program picture" id="program-picture">
    <div class="actions">
      <button type="button" disabled=${take.busy} onClick=${() => take.run(() => call("readGoLivePicture"))}>
        Show the program picture</button>
    </div>
    <${ErrorMessage} error=${take.error} />
    ${p ? html`<figure>
      <img src=${p.image} alt="The program picture" style="max-width: 100%" />
      <figcaption class="muted">${p.width}×${p.height} pixels</figcaption>
    </figure>` : null}
  <//>`;
}

export function ObsCard({ status, onStatus, aitumOk, onSaved }) {
  const change = useAction();
  const run = (name) => change.run(async () => {
    onStatus(await call(name));
    return name === "sendObsHere" ? "OBS now streams here." : "OBS's own setting is back.";
  });
  return html`<${Card} title="OBS" id="obs-setup">
    <p class="muted">An OBS on this computer can stream into Corvalith, which sends it on to every destination.</p>
    ${status ? html`<p role="status" aria-label="OBS">
      <${Pill} tone=${status.connected ? "ok" : "idle"}>${status.connected ? "Connected" : "Not connected"}<//>
      ${status.connected ? html` <${Pill} tone=${status.points_here ? "ok" : "warn"}>
        ${status.points_here ? "Streams here" : "Streams elsewhere"}<//>` : null}
      ${status.streaming ? html` <${Pill} tone="warn">Streaming<//>` : null}
      ${status.before ? html`<span class="muted"> Before: ${status.before}</span>` : null}
    </p>
    <${AitumOutputs} outputs=${status.aitum} ok=${aitumOk} onOk=${onSaved} />` : null}
    <div class="actions">
      <button type="button" class="primary" disabled=${change.busy} onClick=${() => run("sendObsHere")}>Send OBS here</button>
      <button type="button" disabled=${change.busy} onClick=${() => run("putObsBack")}>Put OBS back</button>
    </div>
    <${ErrorMessage} error=${change.error} />
    ${typeof change.done === "string" ? html`<${OkMessage}>${change.done}<//>` : null}
    ${status ? html`<${VerticalPart} vertical=${status.vertical}
      onVertical=${(vertical) => onStatus({ ...status, vertical })} />` : null}
  <//>`;
}
