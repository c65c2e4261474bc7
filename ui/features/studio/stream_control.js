// Going live with the built-in Studio: one button that starts or stops its
// stream, the stream's state as the Studio and its destinations see it when
// the page opens (reconnecting, or why it failed), and what the Studio
// answered (the note of what didn't follow the stream, or the refusal with its
// hint). Placed on the Studio's page.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { ErrorMessage, OkMessage, Pill, useAction } from "../../lib/components.js";

export function StreamControl({ live: liveAtFirst = false }) {
  const [live, setLive] = useState(liveAtFirst);
  const [note, setNote] = useState(null);
  const [state, setState] = useState(null);
  const action = useAction();
  // Without a Studio there is no stream to read: the button stays as it is.
  useEffect(() => {
    call("readStudioStream").then((now) => {
      setState(now);
      setLive(!!now?.active);
    }).catch(() => {});
  }, []);
  const toggle = async () => {
    const on = !live;
    const answer = await action.run(() => call("setStudioStreaming", { body: { on } }));
    if (answer === undefined) return;
    setLive(on);
    setState(null);
    setNote(answer && typeof answer === "object" ? answer.also_detail ?? answer.also ?? null : null);
  };
  return html`<div class="stack" id="studio-stream">
    <p class="row">
      ${live ? html`<${Pill} tone="ok">Streaming<//>` : html`<${Pill} tone="idle">Not streaming<//>`}
      <button type="button" disabled=${action.busy} onClick=${toggle}>
        ${live ? "Stop streaming" : "Start streaming"}
      </button>
    </p>
    ${state?.reconnecting ? html`<p><${Pill} tone="warn">Reconnecting<//>${state.reconnecting_reason
      ? ` ${state.reconnecting_reason}` : ""}</p>` : null}
    ${state?.error ? html`<p role="alert"><${Pill} tone="bad">Stream failed<//> ${state.error}</p>` : null}
    ${note ? html`<${OkMessage}>${note}<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}
