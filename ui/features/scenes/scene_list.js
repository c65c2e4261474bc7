// The collection's scene list: a new empty scene, of the main picture or the
// vertical one, and the scene drawn over every scene (or none).
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";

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
