// Live captions: whether they run and on which sound, the caption shown now and
// the last error; turning them on asks for the sound to listen to and the speech
// model. The Studio says when this computer can't listen.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, Pill, SelectField, TextField, useAction } from "../../lib/components.js";

export function CaptionsCard() {
  const read = useAction();
  const change = useAction();
  const [captions, setCaptions] = useState(null);
  const [source, setSource] = useState("");
  const [model, setModel] = useState("base");
  useEffect(() => {
    read.run(async () => setCaptions(await call("readStudioCaptions")));
  }, []);
  const send = (body) => change.run(async () => setCaptions(await call("setStudioCaptions", { body })));
  return html`<${Card} title="Live captions" id="studio-captions">
    <${ErrorMessage} error=${read.error} />
    ${captions ? html`<dl class="facts">
      <dt>Captions</dt><dd><${Pill} tone=${captions.on ? "ok" : "idle"}>${captions.on ? "On" : "Off"}<//></dd>
      ${captions.on ? html`<dt>Listening to</dt><dd>${captions.source}</dd>
        <dt>Now</dt><dd>${captions.text || "—"}</dd>` : null}
      ${captions.error ? html`<dt>Last error</dt><dd>${captions.error}</dd>` : null}
    </dl>` : null}
    <form class="stack" onSubmit=${(e) => {
      e.preventDefault();
      send({ on: true, source, engine: "whisper", model });
    }}>
      <${TextField} label="Sound to listen to" value=${source} onValue=${setSource} maxlength="100"
        help="The name of the source whose sound is written out, such as your microphone." />
      <${SelectField} label="Speech model" value=${model} onValue=${setModel}
        options=${[["base", "Fast"], ["small", "Better for Hindi and other languages"]]} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${change.busy}>Turn captions on</button>
        <button type="button" disabled=${change.busy} onClick=${() => send({ on: false })}>Turn captions off</button>
      </div>
    </form>
    <${ErrorMessage} error=${change.error} />
  <//>`;
}
