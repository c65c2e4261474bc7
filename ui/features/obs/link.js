// Where Corvalith reaches OBS: the link's state checked now, OBS's address,
// port and password typed by hand (the password goes to the keychain and is
// never shown again), and "Find OBS": what OBS's own settings file on this
// computer says, with the switch back to following it.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, CheckField, ErrorMessage, OkMessage, Pill, TextField, useAction } from "../../lib/components.js";

const stateTones = { connected: ["ok", "Connected"], disconnected: ["bad", "Not connected"], off: ["idle", "Off"] };

function LinkState({ link }) {
  const [tone, word] = stateTones[link.state] ?? ["idle", link.state];
  return html`<div class="stack" data-obs-link=${link.state}>
    <p class="row"><${Pill} tone=${tone}>${word}<//>
      <span>${link.host}:${link.port}</span>
      <span class="muted">${link.auto ? "Found from OBS's own settings" : "Typed by hand"}</span>
      <span class="muted">${link.has_password ? "with a password" : "no password"}</span></p>
    ${link.status ? html`<p>OBS ${link.status.obs_version}, WebSocket ${link.status.websocket_version}, on air: <strong>${link.status.scene}</strong></p>` : null}
    ${link.detail ? html`<p class="muted">${link.detail}</p>` : null}
  </div>`;
}

function Detection({ found, busy, onFollow }) {
  return html`<div class="stack" id="obs-detect">
    ${found.found ? html`<p>${`OBS's settings on this computer: port ${found.port}, ${found.has_password ? "a password is set" : "no password"}, WebSocket server ${found.server_enabled ? "on" : "off"}.`}</p>` : null}
    ${found.reason ? html`<p class="muted">${found.reason}</p>` : null}
    ${found.in_use ? html`<p><${Pill} tone="ok">In use<//> Corvalith already follows these settings.</p>`
      : found.found ? html`<div class="actions"><button type="button" disabled=${busy} onClick=${onFollow}>
        Use OBS's own settings</button></div>` : null}
  </div>`;
}

export function ObsLinkCard({ onChanged }) {
  const read = useAction();
  const save = useAction();
  const detect = useAction();
  const [link, setLink] = useState(null);
  const [found, setFound] = useState(null);
  const [host, setHost] = useState("");
  const [port, setPort] = useState("");
  const [password, setPassword] = useState("");
  const [noPassword, setNoPassword] = useState(false);
  const show = (next) => {
    setLink(next);
    setHost(next.host);
    setPort(String(next.port));
    setPassword("");
    setNoPassword(false);
  };
  useEffect(() => {
    read.run(async () => show(await call("readObsLink")));
  }, []);
  const submit = (e) => {
    e.preventDefault();
    save.run(async () => {
      const body = { host, port: Number(port) };
      // Left out, the saved password stays; null forgets it.
      if (noPassword) body.password = null;
      else if (password !== "") body.password = password;
      show(await call("saveObsLink", { body }));
      setFound(null);
      onChanged?.();
      return "Saved. Corvalith connects to OBS there now.";
    });
  };
  const findObs = () => detect.run(async () => {
    setFound(await call("detectObs"));
  });
  const follow = () => detect.run(async () => {
    show(await call("followObsSettings"));
    save.setError(null);
    save.setDone(null);
    setFound(await call("detectObs"));
    onChanged?.();
    return "Corvalith follows OBS's own settings again.";
  });
  const placed = placeError(save.error, [[/password/, "password"], [/address/, "host"], [/port/i, "port"]],
    ["host", "port", "password"]);
  return html`<${Card} title="Connection" id="obs-link">
    <${ErrorMessage} error=${read.error} />
    ${link ? html`<${LinkState} link=${link} />` : read.busy ? html`<p class="muted">Checking OBS…</p>` : null}
    <form class="form" onSubmit=${submit} aria-label="OBS's address">
      <${TextField} label="Address" value=${host} onValue=${setHost} error=${placed.fields.host}
        help="The computer OBS runs on: 127.0.0.1 for this one." autocomplete="off" />
      <${TextField} label="Port" value=${port} onValue=${setPort} error=${placed.fields.port} inputmode="numeric"
        help="In OBS: Tools, WebSocket Server Settings (4455 unless changed)." />
      <${TextField} label="Password" type="password" value=${password} onValue=${setPassword}
        error=${placed.fields.password} autocomplete="off" disabled=${noPassword}
        help=${link?.has_password ? "Leave empty to keep the saved password." : "From Show Connect Info in OBS."} />
      <${CheckField} label="No password" checked=${noPassword} onValue=${setNoPassword} />
      <div class="actions"><button type="submit" disabled=${save.busy}>Save and connect</button>
        <button type="button" disabled=${detect.busy} onClick=${findObs}>Find OBS</button></div>
    </form>
    <${ErrorMessage} error=${placed.form} />
    <${OkMessage}>${typeof save.done === "string" ? save.done : null}<//>
    ${found ? html`<${Detection} found=${found} busy=${detect.busy} onFollow=${follow} />` : null}
    <${ErrorMessage} error=${detect.error} />
    <${OkMessage}>${typeof detect.done === "string" ? detect.done : null}<//>
  <//>`;
}
