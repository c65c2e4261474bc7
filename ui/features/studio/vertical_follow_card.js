// Whether the vertical picture keeps a subject in frame, as the Studio says, and
// asking it to follow a face or the action in one item of a vertical scene, or
// to stop. The Studio's refusal is shown as it came.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, SelectField, TextField, useAction } from "../../lib/components.js";

// What the form holds, as the route reads it: an empty field is left out.
function followBody(scene, item, what) {
  const body = { what };
  if (scene !== "") body.scene = scene;
  if (item.trim() !== "") body.item = Number(item);
  return body;
}

export function VerticalFollowCard() {
  const read = useAction();
  const change = useAction();
  const [follow, setFollow] = useState(null);
  const [scene, setScene] = useState("");
  const [item, setItem] = useState("");
  const [what, setWhat] = useState("face");
  useEffect(() => {
    read.run(async () => setFollow(await call("readVerticalFollow")));
  }, []);
  const send = (body) => change.run(async () => setFollow(await call("setVerticalFollow", { body })));
  return html`<${Card} title="Vertical picture" id="studio-vertical-follow">
    <${ErrorMessage} error=${read.error} />
    ${follow ? html`<dl class="facts">
      <dt>Follows a subject</dt><dd><${Pill} tone=${follow.on ? "ok" : "idle"}>${follow.on ? "On" : "Off"}<//></dd>
      ${follow.on ? html`<dt>Item</dt><dd>${follow.item} in ${follow.scene}</dd>
        <dt>Following</dt><dd>${follow.what === "face" ? "A face" : "The action"}${follow.found ? "" : " (not in sight)"}</dd>` : null}
    </dl>` : null}
    <form class="stack" onSubmit=${(e) => {
      e.preventDefault();
      send(followBody(scene, item, what));
    }}>
      <${TextField} label="Vertical scene" value=${scene} onValue=${setScene} maxlength="100" />
      <${TextField} label="Item id" type="number" min="0" step="1" value=${item} onValue=${setItem}
        help="The item in that scene to keep in frame." />
      <${SelectField} label="Follow" value=${what} onValue=${setWhat} options=${[["face", "A face"], ["action", "The action"]]} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${change.busy}>Follow it</button>
        <button type="button" disabled=${change.busy} onClick=${() => send({})}>Stop following</button>
      </div>
    </form>
    <${ErrorMessage} error=${change.error} />
  <//>`;
}
