// Remote control: the obs-websocket server that lets stream decks and other
// tools made for OBS drive Corvalith's Studio. It is off until switched on;
// switching it on makes its password, which is shown once, here.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import {
  Card, CheckField, ConfirmButton, CopyButton, ErrorMessage, OkMessage, Page, Pill, TextField, useAction, useReady,
} from "../../lib/components.js";

function Password({ password }) {
  if (!password) return null;
  return html`<div class="stack" id="remote-password">
    <p>The password for your tools. Copy it now: Corvalith doesn't show it again.</p>
    <p class="row"><code>${password}</code><${CopyButton} text=${password} what="the password" /></p>
  </div>`;
}

export default function RemoteControl() {
  const [status, setStatus] = useState(null);
  const [port, setPort] = useState("");
  const [password, setPassword] = useState(null);
  const load = useAction();
  const save = useAction();
  const rotate = useAction();
  const show = (s) => {
    setStatus(s);
    setPort(String(s.port));
    if (s.password) setPassword(s.password);
  };
  useEffect(() => {
    load.run(async () => show(await call("readRemoteControl")));
  }, []);
  useReady("remote-control", status !== null || load.error !== null);

  const change = async (patch) => {
    const now = await save.run(() => call("changeRemoteControl", { body: patch }));
    if (now) show(now);
  };
  const submit = async (e) => {
    e.preventDefault();
    await change({ port: port.trim() === "" ? port : Number(port), lan: status.lan });
  };
  const newPassword = async () => {
    const made = await rotate.run(() => call("newRemoteControlPassword"));
    if (made) {
      setPassword(made.password);
      show(await call("readRemoteControl"));
    }
  };

  return html`<${Page} title="Remote control"
      intro="Stream decks and tools made for OBS Studio can drive Corvalith's Studio through the obs-websocket 5 protocol.">
    <${ErrorMessage} error=${load.error} />
    ${status ? html`<div class="stack">
      <${Card} title="The obs-websocket server" id="remote-server">
        <p class="row">
          ${status.listening ? html`<${Pill} tone="ok">Listening on port ${status.port}<//>`
            : html`<${Pill} tone="idle">${status.enabled ? "Not listening" : "Off"}<//>`}
          <span class="muted">${status.clients === 1 ? "1 tool signed in" : `${status.clients} tools signed in`}</span>
        </p>
        ${status.error ? html`<p class="error" role="alert">${status.error}</p>` : null}
        <div class="actions">
          <button type="button" class="primary" disabled=${save.busy}
            onClick=${() => change({ enabled: !status.enabled })}>${status.enabled ? "Switch off" : "Switch on"}</button>
        </div>
        <${Password} password=${password} />
        <${ErrorMessage} error=${save.error} />
      <//>
      <${Card} title="How tools reach it" id="remote-reach">
        <form onSubmit=${submit} novalidate aria-label="How tools reach it">
          <div class="fields">
            <${TextField} label="Port" type="number" inputmode="numeric" value=${port} onValue=${setPort}
              help="1024 to 65535; OBS Studio uses 4455." />
            <${CheckField} label="Other devices on the network may connect" checked=${status.lan}
              onValue=${(lan) => setStatus((s) => ({ ...s, lan }))}
              help="Off: only tools on this computer. They always need the password." />
          </div>
          <div class="actions">
            <button type="submit" disabled=${save.busy}>Save and restart the server</button>
            ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
          </div>
        </form>
      <//>
      <${Card} title="Password" id="remote-password-card">
        <p class="muted">${status.has_password ? "A password is set. A new one signs every tool out."
          : "Switching the server on makes its password."}</p>
        <div class="actions">
          <${ConfirmButton} label="Make a new password" question="Sign every tool out and make a new password?"
            yes="Make a new password" disabled=${rotate.busy} onConfirm=${newPassword} />
        </div>
        <${ErrorMessage} error=${rotate.error} />
      <//>
    </div>` : null}
  <//>`;
}
