// Bot: the chat bot's quotes and counters by hand. The saved quotes and
// counters are listed; a quote is added (as added by "Dashboard"), its text
// corrected by its number, or deleted; a counter is made, added to, set or
// reset, edited or deleted. Each change of a counter's value, from here, another
// screen or the bot, reaches the list as a "counter" frame. The built-in
// commands are switched on and off and tuned.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { savedList } from "../../lib/saved_list.js";
import { useFrame } from "../../lib/live.js";
import Modules from "./modules.js";
import {
  Card, CheckField, ConfirmButton, ErrorMessage, OkMessage, Page, SelectField, TextArea, TextField, useAction, useReady,
} from "../../lib/components.js";

const savedQuotes = savedList("listQuotes");
const savedCounters = savedList("listCounters", "name");

const quoteRules = [[/^text:/, "text"]];
const counterRules = [[/^amount:/, "amount"], [/^op:/, "op"]];
const editRules = [[/^command:|already uses|built-in command/, "command"], [/^reply:/, "reply"], [/^value:/, "value"]];
const makeRules = [[/^name:|counter called/, "name"], ...editRules, [/^enabled:/, "enabled"]];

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
      savedQuotes.put(quote);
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
    act.run(async () => {
      const quote = await call("editQuote", { params: { id: id.trim() }, body: { text } });
      savedQuotes.put(quote);
      return quote;
    });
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
    act.run(async () => {
      const counter = await call("changeCounter", { params: { name: name.trim() }, body });
      savedCounters.put(counter);
      return counter;
    });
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
    act.run(async () => {
      const counter = await call("editCounter", { params: { name: name.trim() }, body });
      savedCounters.put(counter);
      return counter;
    });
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

function QuoteList() {
  const { records: quotes, loaded, error } = savedQuotes.use();
  const remove = useAction();
  return html`<${Card} title="Quotes" id="quote-list">
    ${!loaded && !error ? html`<p class="muted">Reading the quotes…</p>` : null}
    ${loaded && quotes.length === 0 ? html`<p class="muted">No quotes yet: add one below, or mods add them in chat.</p>` : null}
    ${quotes.length ? html`<ul class="plain">
      ${quotes.map((q) => html`<li key=${q.id} class="row">
        <${QuoteText} quote=${q} />
        <${ConfirmButton} label="Delete" what=${`quote #${q.id}`} question=${`Delete quote #${q.id}?`} yes="Delete"
          onConfirm=${() => remove.run(async () => {
            await call("deleteQuote", { params: { id: String(q.id) } });
            savedQuotes.remove(q.id);
          })} />
      </li>`)}
    </ul>` : null}
    <${ErrorMessage} error=${error ?? remove.error} />
  <//>`;
}

function CounterList() {
  const { records: counters, loaded, error } = savedCounters.use();
  // A value changed here, on another screen or by the bot.
  useFrame("counter", (data) => {
    const known = savedCounters.get(data.name);
    if (known) savedCounters.put({ ...known, value: data.value });
  });
  const remove = useAction();
  return html`<${Card} title="Counters" id="counter-list">
    ${!loaded && !error ? html`<p class="muted">Reading the counters…</p>` : null}
    ${loaded && counters.length === 0 ? html`<p class="muted">No counters yet: make one below.</p>` : null}
    ${counters.length ? html`<ul class="plain">
      ${counters.map((c) => html`<li key=${c.name} class="row">
        <${CounterLine} counter=${c} />
        <${ConfirmButton} label="Delete" what=${c.name} question=${`Delete the counter ${c.name}?`} yes="Delete"
          onConfirm=${() => remove.run(async () => {
            await call("deleteCounter", { params: { name: c.name } });
            savedCounters.remove(c.name);
          })} />
      </li>`)}
    </ul>` : null}
    <${ErrorMessage} error=${error ?? remove.error} />
  <//>`;
}

function MakeCounter() {
  const [name, setName] = useState("");
  const [command, setCommand] = useState("");
  const [silent, setSilent] = useState(false);
  const [reply, setReply] = useState("{counter}: {count}");
  const [value, setValue] = useState("");
  const act = useAction();
  const submit = (e) => {
    e.preventDefault();
    const body = { name, reply };
    if (silent) body.command = null;
    else if (command.trim() !== "") body.command = command;
    if (value.trim() !== "") body.value = Number(value);
    act.run(async () => {
      const counter = await call("makeCounter", { body });
      savedCounters.put(counter);
      setName("");
      return counter;
    });
  };
  const errors = placeError(act.error, makeRules, ["name", "command", "reply", "value"]);
  return html`<${Card} title="Make a counter" id="counter-make">
    <form onSubmit=${submit} novalidate aria-label="Make a counter">
      <div class="fields">
        <${TextField} label="Name" value=${name} onValue=${setName} error=${errors.fields.name}
          help="Like Deaths; it is kept as deaths." />
        ${silent ? null : html`<${TextField} label="Chat command" value=${command} onValue=${setCommand} error=${errors.fields.command}
          help="Empty: ! and the name, like !deaths." />`}
        <${CheckField} label="No chat command" checked=${silent} onValue=${setSilent} />
        <${TextField} label="Reply" value=${reply} onValue=${setReply} error=${errors.fields.reply} wide
          help="What the bot answers; {count} is the value." />
        <${TextField} label="Starts at" type="number" inputmode="numeric" value=${value} onValue=${setValue}
          error=${errors.fields.value} help="Empty: 0." />
      </div>
      <div class="actions"><button type="submit" class="primary" disabled=${act.busy}>Make the counter</button></div>
    </form>
    ${act.done?.name ? html`<${OkMessage}><${CounterLine} counter=${act.done} /><//>` : null}
    <${ErrorMessage} error=${errors.form} />
  <//>`;
}

export default function Bot() {
  useReady("bot", true);
  return html`<${Page} title="Bot" intro="The chat bot's quotes and counters, by hand, and its built-in commands.">
    <${QuoteList} />
    <${AddQuote} />
    <${CorrectQuote} />
    <${CounterList} />
    <${MakeCounter} />
    <${ChangeCounter} />
    <${EditCounter} />
    <${Modules} />
  <//>`;
}
