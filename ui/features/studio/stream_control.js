// Going live with the built-in Studio: one button that starts or stops its
// stream, and what the Studio answered (the note of what didn't follow the
// stream, or the refusal with its hint). Placed on the Studio's page.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { ErrorMessage, OkMessage, Pill, useAction } from "../../lib/components.js";

export function StreamControl({ live: liveAtFirst = false }) {
  const [live, setLive] = useState(liveAtFirst);
  const [note, setNote] = useState(null);
  const action = useAction();
  const toggle = async () => {
    const on = !live;
    const answer = await action.run(() => call("setStudioStreaming", { body: { on } }));
    if (answer === undefined) return;
    setLive(on);
    setNote(answer && typeof answer === "object" ? answer.also_detail ?? answer.also ?? null : null);
  };
  return html`<div class="stack" id="studio-stream">
    <p class="row">
      ${live ? html`<${Pill} tone="ok">Streaming<//>` : html`<${Pill} tone="idle">Not streaming<//>`}
      <button type="button" disabled=${action.busy} onClick=${toggle}>
        ${live ? "Stop streaming" : "Start streaming"}
      </button>
    </p>
    ${note ? html`<${OkMessage}>${note}<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}
