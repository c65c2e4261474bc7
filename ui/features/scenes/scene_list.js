// The collection's scene list: a new empty scene, of the main picture or the
// vertical one, the scenes in their order (one put on air, moved or removed), and
// the scene drawn over every scene (or none).
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckField, ConfirmButton, ErrorMessage, OkMessage, Pill, SelectField, TextField, useAction,
} from "../../lib/components.js";

export function NewSceneCard({ onAdded }) {
  const [name, setName] = useState("");
  const [vertical, setVertical] = useState(false);
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const made = name.trim();
      await call("addScene", { body: vertical ? { name: made, vertical } : { name: made } });
      await onAdded(made, vertical);
      return `${made} is added${vertical ? " to the vertical picture" : ""}.`;
    });
  };
  const placed = placeError(act.error, [[/^name:/, "name"]], ["name"]);
  return html`<${Card} title="New scene" id="scene-new">
    <form onSubmit=${submit} novalidate aria-label="New scene">
      <div class="fields">
        <${TextField} label="Scene name" value=${name} onValue=${setName} error=${placed.fields.name}
          help="1 to 100 letters; scenes and sources share names." />
        <${CheckField} label="A scene of the vertical picture" checked=${vertical} onValue=${setVertical} />
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${act.busy}>Add the scene</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  <//>`;
}

// "" is no top layer. The Studio keeps the choice in the collection; its scene list doesn't name it.
export function TopLayerCard({ scenes }) {
  const [scene, setScene] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setTopLayer", { body: { scene: scene === "" ? null : scene } });
      return scene === "" ? "No scene is drawn over the others." : `${scene} is drawn over every scene.`;
    });
  };
  const options = [["", "None"], ...(scenes ?? []).map((e) => [e.name, e.name])];
  return html`<${Card} title="Top layer" id="scene-top-layer">
    <form onSubmit=${submit} novalidate aria-label="Top layer">
      <div class="fields">
        ${scenes ? html`<${SelectField} label="Drawn over every scene" value=${scene} onValue=${setScene} options=${options} />`
          : html`<${TextField} label="Drawn over every scene" value=${scene} onValue=${setScene} help="Empty: none." />`}
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Set the top layer</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}

// The collection's scenes in their order: one put on air, moved a place up or
// down the list the pickers show, or removed with the items that show it.
export function SceneListCard({ state, onChanged }) {
  const act = useAction();
  const scenes = state?.scenes ?? [];
  const change = (work) => act.run(async () => {
    const said = await work();
    await onChanged();
    return said;
  });
  const onAir = (scene) => change(async () => {
    await call("switchScene", { params: { scene } });
    return state?.preview != null ? `${scene} is on air; the preview stays.` : `${scene} is on air.`;
  });
  const move = (scene, to) => change(async () => {
    await call("moveScene", { params: { scene }, body: { to } });
    return `${scene} is number ${to + 1} in the list.`;
  });
  const remove = (scene) => change(async () => {
    await call("removeScene", { params: { scene } });
    return `${scene} is removed.`;
  });
  return html`<${Card} title="Scene list" id="scene-list">
    ${state === null ? html`<p class="muted">Start the Studio to list its scenes.</p>` : html`<ol class="plain stack">
      ${scenes.map((e, i) => html`<li data-scene=${e.name}>
        <p class="row"><strong>${e.name}</strong> <span class="muted">${e.items} items</span>
          ${e.current ? html`<${Pill} tone="ok">On air<//>` : null}${e.preview ? html`<${Pill}>In the preview<//>` : null}</p>
        <div class="actions">
          <button type="button" class="small" disabled=${act.busy || e.current} onClick=${() => onAir(e.name)}
            aria-label=${`Put on air: ${e.name}`}>Put on air</button>
          <button type="button" class="small" disabled=${act.busy || i === 0} onClick=${() => move(e.name, i - 1)}
            aria-label=${`Move ${e.name} up`}>Up</button>
          <button type="button" class="small" disabled=${act.busy || i === scenes.length - 1}
            onClick=${() => move(e.name, i + 1)} aria-label=${`Move ${e.name} down`}>Down</button>
          <${ConfirmButton} label="Remove" what=${e.name} disabled=${act.busy}
            question=${`Remove ${e.name}? Items that show it in other scenes go too.`} yes="Remove it"
            onConfirm=${() => remove(e.name)} />
        </div>
      </li>`)}
    </ol>`}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}
