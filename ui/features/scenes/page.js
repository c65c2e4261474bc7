// Scenes: one scene's items as the Studio draws them, top first, with what a
// user does to them most: a new colour source, its place and size on the
// canvas, shown or hidden, and its place in the stack.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Later, Page, Pill, TextField, useAction, useReady } from "../../lib/components.js";

// The frame's corner and size on the canvas, rounded to whole pixels.
function boxOf(item) {
  const [wx, wy, hx, hy, x, y] = item.frame.map((n) => n ?? 0);
  return { x: Math.round(x), y: Math.round(y), w: Math.round(Math.hypot(wx, wy)), h: Math.round(Math.hypot(hx, hy)) };
}

function ItemRow({ item, scene, onChanged }) {
  const [box, setBox] = useState(() => boxOf(item));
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
  const field = (key, label) => html`<${TextField} label=${label} type="number" inputmode="decimal" value=${String(box[key])}
    onValue=${(v) => setBox((b) => ({ ...b, [key]: v }))} />`;
  return html`<li class="stack" data-item=${item.id}>
    <p class="row">
      <strong>${item.name}</strong> <span class="muted">${item.kind}</span>
      ${item.visible ? html`<${Pill} tone="ok">Shown<//>` : html`<${Pill} tone="idle">Hidden<//>`}
    </p>
    <form onSubmit=${place} novalidate aria-label=${`Place ${item.name}`}>
      <div class="fields">${field("x", "Left")}${field("y", "Top")}${field("w", "Width")}${field("h", "Height")}</div>
      <div class="actions">
        <button type="submit" disabled=${act.busy}>Move and resize</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit(item.visible ? "hide" : "show")}>
          ${item.visible ? "Hide" : "Show"}</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit("up")}>Up</button>
        <button type="button" disabled=${act.busy} onClick=${() => edit("down")}>Down</button>
      </div>
    </form>
    <${ErrorMessage} error=${act.error} />
  </li>`;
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

export default function Scenes() {
  const [scene, setScene] = useState("Scene");
  const [shown, setShown] = useState(null);
  const [items, setItems] = useState(null);
  const load = useAction();
  const read = (name) => load.run(async () => {
    setItems(await call("listSceneItems", { params: { scene: name } }));
    setShown(name);
  });
  useEffect(() => { read(scene); }, []);
  useReady("scenes", items !== null || load.error !== null);

  const submit = (e) => {
    e.preventDefault();
    read(scene.trim());
  };
  return html`<${Page} title="Scenes" intro="The items of a Studio scene, top first: add a colour, place, show or hide and stack them.">
    <${Later}>The list of scenes comes later: type the name of the scene to work on.<//>
    <form onSubmit=${submit} novalidate aria-label="Which scene">
      <div class="fields"><${TextField} label="Scene" value=${scene} onValue=${setScene} /></div>
      <div class="actions"><button type="submit" disabled=${load.busy}>Show its items</button></div>
    </form>
    <${ErrorMessage} error=${load.error} />
    ${items && shown !== null ? html`<div class="stack">
      <${Card} title=${`Items of ${shown}`} id="scene-items">
        ${items.length === 0 ? html`<p class="muted">Nothing in this scene yet.</p>` : html`<ul class="plain stack">
          ${items.map((item) => html`<${ItemRow} key=${item.id} item=${item} scene=${shown} onChanged=${() => read(shown)} />`)}
        </ul>`}
      <//>
      <${AddColour} scene=${shown} onAdded=${() => read(shown)} />
    </div>` : null}
  <//>`;
}
