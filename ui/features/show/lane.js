// The moments lane: the big moments of this stream pinned as they happen (a
// large tip or gift, a big raid, a first-time chatter), kept current by the
// live "lane" frame, each dismissed on its own or all at once; a dismissal
// here takes it off every other dashboard too.
import { html, useCallback, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useFrame } from "../../lib/live.js";
import { Card, ErrorMessage, Pill, useAction, when } from "../../lib/components.js";

const kinds = {
  tip: "Tip", superchat: "Super Chat", bits: "Bits", gift: "Gift", raid: "Raid", first_chatter: "First chat",
  chat_spike: "Chat spike", clip: "Clip", manual: "Moment", scene: "Scene",
};

export function MomentsLane() {
  const [items, setItems] = useState(null);
  const read = useAction();
  const dismiss = useAction();
  useEffect(() => { read.run(async () => setItems(await call("readMomentsLane"))); }, []);
  useFrame("lane", useCallback((lane) => setItems(lane.items), []));
  const one = (id) => dismiss.run(async () => setItems(await call("dismissLaneItem", { params: { id } })));
  const all = () => dismiss.run(async () => setItems(await call("dismissWholeLane")));
  return html`<${Card} title="Moments lane" id="moments-lane">
    <${ErrorMessage} error=${read.error} />
    ${items === null ? null : items.length === 0 ? html`<p class="muted">No moments pinned. While you're live, big
      tips, gifts, raids and first-time chatters are pinned here as they happen.</p>`
      : html`<ul class="plain">${items.map((m) => html`<li key=${m.id} data-moment=${m.id}>
          <p><${Pill}>${kinds[m.kind] ?? m.kind}<//> ${m.title}
            <span class="muted"> · ${m.platform} · ${when(m.at)}</span></p>
          ${m.detail ? html`<p class="muted">${m.detail}</p>` : null}
          <button type="button" disabled=${dismiss.busy} onClick=${() => one(m.id)}
            aria-label=${`Dismiss the moment ${m.title}`}>Dismiss</button>
        </li>`)}</ul>
        <div class="actions"><button type="button" disabled=${dismiss.busy} onClick=${all}>Dismiss all</button></div>`}
    <${ErrorMessage} error=${dismiss.error} />
  <//>`;
}
