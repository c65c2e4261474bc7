// Bot: the chat bot's quotes and counters by hand. A quote is added (as added
// by "Dashboard") or its text corrected by its number; a counter is added to,
// set or reset, or its command, reply and value edited. Each change of a
// counter's value also reaches the page as a "counter" frame.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useFrame } from "../../lib/live.js";
import {
  Card, CheckField, ErrorMessage, Later, OkMessage, Page, SelectField, TextArea, TextField, useAction, useReady,
} from "../../lib/components.js";

const quoteRules = [[/^text:/, "text"]];
const counterRules = [[/^amount:/, "amount"], [/^op:/, "op"]];
const editRules = [[/^command:|already uses|built-in command/, "command"], [/^reply:/, "reply"], [/^value:/, "value"]];

function QuoteText({ quote }) {
  return html`<p data-quote=${quote.id}>Quote #${quote.id}: “${quote.text}” <span class="muted">added by ${quote.added_by}</span></p>`;
}

function AddQuote() {
  const [text, setText] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const quote = await call("addQuote", { body: { text } });
      setText("");
      return quote;
    });
  };
  const errors = placeError(act.error, quoteRules, ["text"]);
  return html`<${Card} title="Add a quote" id="quote-add">
    <form onSubmit=${submit} novalidate aria-label="Add a quote">
      <div class="fields">
        <${TextArea} label="Quote" value=${text} onValue=${setText} error=${errors.fields.text} wide
          help="1 to 400 characters on one line; line breaks are left out." />
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${act.busy}>Add the quote</button></div>
    </form>
    ${act.done?.id ? html`<${OkMessage}><${QuoteText} quote=${act.done} /><//>` : null}
    <${ErrorMessage} error=${errors.form} />
  <//>`;
}

function CorrectQuote() {
  const [id, setId] = useState("");
  const [text, setText] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    act.run(() => call("editQuote", { params: { id: id.trim() }, body: { text } }));
  };
  const errors = placeError(act.error, quoteRules, ["text"]);
  return html`<${Card} title="Correct a quote" id="quote-edit">
    <form onSubmit=${submit} novalidate aria-label="Correct a quote">
      <div class="fields">
        <${TextField} label="Quote number" value=${id} onValue=${setId} inputmode="numeric" />
        <${TextArea} label="New text" value=${text} onValue=${setText} error=${errors.fields.text} wide
          help="1 to 400 characters; line breaks stay." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Save the text</button></div>
    </form>
    ${act.done?.id ? html`<${OkMessage}><${QuoteText} quote=${act.done} /><//>` : null}
    <${ErrorMessage} error=${errors.form} />
  <//>`;
}

function CounterLine({ counter }) {
  return html`<p data-counter=${counter.name}><strong>${counter.name}</strong> is ${counter.value.toLocaleString()}
    ${counter.command ? html` <span class="muted">(${counter.command}${counter.enabled ? "" : ", off"})</span>` : null}</p>`;
}

function ChangeCounter() {
  const [name, setName] = useState("");
  const [op, setOp] = useState("add");
  const [amount, setAmount] = useState("1");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    const body = op === "reset" ? { op } : { op, amount: amount.trim() === "" ? null : Number(amount) };
    act.run(() => call("changeCounter", { params: { name: name.trim() }, body }));
  };
  const errors = placeError(act.error, counterRules, ["amount", "op"]);
  return html`<${Card} title="Change a counter" id="counter-change">
    <form onSubmit=${submit} novalidate aria-label="Change a counter">
      <div class="fields">
        <${TextField} label="Counter" value=${name} onValue=${setName} help="Its name, like deaths." />
        <${SelectField} label="Change" value=${op} onValue=${setOp} error=${errors.fields.op}
          options=${[["add", "Add"], ["set", "Set to"], ["reset", "Reset to 0"]]} />
        ${op === "reset" ? null : html`<${TextField} label="Amount" type="number" inputmode="numeric" value=${amount}
          onValue=${setAmount} error=${errors.fields.amount} help="Up to ±1,000,000,000; a minus takes away." />`}
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${act.busy}>Change it</button></div>
    </form>
    ${act.done?.name ? html`<${OkMessage}><${CounterLine} counter=${act.done} /><//>` : null}
    <${ErrorMessage} error=${errors.form} />
  <//>`;
}

function EditCounter() {
  const [name, setName] = useState("");
  const [command, setCommand] = useState("");
  const [reply, setReply] = useState("{counter}: {count}");
  const [enabled, setEnabled] = useState(true);
  const [value, setValue] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    const body = { command: command.trim() === "" ? null : command.trim(), reply, enabled };
    if (value.trim() !== "") body.value = Number(value);
    act.run(() => call("editCounter", { params: { name: name.trim() }, body }));
  };
  const errors = placeError(act.error, editRules, ["command", "reply", "value"]);
  return html`<${Card} title="Edit a counter" id="counter-edit">
    <form onSubmit=${submit} novalidate aria-label="Edit a counter">
      <div class="fields">
        <${TextField} label="Counter" value=${name} onValue=${setName} />
        <${TextField} label="Chat command" value=${command} onValue=${setCommand} error=${errors.fields.command}
          help="Like !deaths; empty: no command." />
        <${TextField} label="Reply" value=${reply} onValue=${setReply} error=${errors.fields.reply} wide
          help="What the bot answers; {count} is the value." />
        <${TextField} label="Value" type="number" inputmode="numeric" value=${value} onValue=${setValue} error=${errors.fields.value}
          help="Empty keeps the value." />
        <${CheckField} label="The command answers in chat" checked=${enabled} onValue=${setEnabled} />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Save the counter</button></div>
    </form>
    ${act.done?.name ? html`<${OkMessage}><${CounterLine} counter=${act.done} /><//>` : null}
    <${ErrorMessage} error=${errors.form} />
  <//>`;
}

// Every value change, from this page, another screen or the bot.
function LatestCounts() {
  const [counts, setCounts] = useState({});
  useFrame("counter", (data) => setCounts((c) => ({ ...c, [data.name]: data.value })));
  const names = Object.keys(counts).sort();
  return html`<${Card} title="Counts just changed" id="counter-live">
    ${names.length === 0 ? html`<p class="muted">No counter has changed since this page opened.</p>` : html`<dl class="plain">
      ${names.map((n) => html`<div class="row"><dt>${n}</dt><dd>${counts[n].toLocaleString()}</dd></div>`)}
    </dl>`}
  <//>`;
}

export default function Bot() {
  useReady("bot", true);
  return html`<${Page} title="Bot" intro="The chat bot's quotes and counters, by hand.">
    <${Later}>Lists of the quotes and counters, and making or deleting them, come later: work on one by its number or name.<//>
    <${AddQuote} />
    <${CorrectQuote} />
    <${ChangeCounter} />
    <${EditCounter} />
    <${LatestCounts} />
  <//>`;
}
