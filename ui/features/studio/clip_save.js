// Saving a clip: the replay buffer of the Studio or OBS written to a file and a
// "clip" marker dropped, with the refusal and its hint when it can't be saved.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { ErrorMessage, OkMessage, TextField, useAction } from "../../lib/components.js";

export function ClipSave() {
  const [label, setLabel] = useState("");
  const [saved, setSaved] = useState(null);
  const action = useAction();
  const save = () => action.run(async () => {
    setSaved(null);
    setSaved(await call("saveClip", { body: label.trim() ? { label } : {} }));
  });
  return html`<div class="stack" id="clip-save">
    <div class="row">
      <${TextField} label="Clip label" value=${label} onValue=${setLabel} maxlength="200" help="Empty: “Clip saved”." />
      <button type="button" class="primary" disabled=${action.busy} onClick=${save}>Save a clip</button>
    </div>
    ${saved ? html`<${OkMessage}>Saved${saved.path ? ` to ${saved.path}` : ""}, marked “${saved.marker.label}”.<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}
