// The test alert: a sample event of one kind, as a platform would send it.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";
import { alertKinds } from "../../lib/words.js";

const platforms = [["", "Any that has it"], ["twitch", "Twitch"], ["youtube", "YouTube"], ["kick", "Kick"], ["tips", "Tips"]];

export function TestAlertCard() {
  const [kind, setKind] = useState("follow");
  const [platform, setPlatform] = useState("");
  const [amount, setAmount] = useState("");
  const send = useAction();
  const placed = placeError(send.error, [
    [/^amount:/, "amount"],
    [/isn't an alert platform/, "platform"],
    [/There's no test for/, "kind"],
  ], ["kind", "platform", "amount"]);
  const submit = (e) => {
    e.preventDefault();
    const body = { kind };
    if (platform) body.platform = platform;
    if (amount.trim() !== "") body.amount = Number(amount);
    send.run(() => call("testAlert", { body }));
  };
  return html`<${Card} title="Test alert" id="test-alert">
    <form onSubmit=${submit} novalidate aria-label="Test alert">
      <div class="fields">
        <${SelectField} label="Kind" value=${kind} onValue=${setKind} options=${alertKinds} error=${placed.fields.kind} />
        <${SelectField} label="Platform" value=${platform} onValue=${setPlatform} options=${platforms}
          error=${placed.fields.platform} />
        <${TextField} label="Amount" type="number" inputmode="decimal" value=${amount} onValue=${setAmount}
          help="Optional: money for tips and Super Chats, months, gifts, viewers or bits for the others."
          error=${placed.fields.amount} />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${send.busy}>Send a test alert</button>
        ${send.done ? html`<${OkMessage}>Sent. It shows on your overlays when the queue gets to it.<//>` : null}
      </div>
    </form>
  <//>`;
}
