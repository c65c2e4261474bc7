// The live captions' transcript: the lines that hold every word searched for,
// newest first, from the current live session or the last day.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, TextField, useAction } from "../../lib/components.js";

const when = (at) => new Date(at).toLocaleString();

export function TranscriptCard() {
  const search = useAction();
  const [q, setQ] = useState("");
  const [lines, setLines] = useState(null);
  return html`<${Card} title="Transcript" id="studio-transcript">
    <form class="stack" onSubmit=${(e) => {
      e.preventDefault();
      search.run(async () => setLines(await call("searchTranscript", { query: { q } })));
    }}>
      <${TextField} label="Words to find" value=${q} onValue=${setQ}
        help="Every word must be in a line; left empty, every line is listed." />
      <div class="actions"><button type="submit" class="primary" disabled=${search.busy}>Search the transcript</button></div>
    </form>
    <${ErrorMessage} error=${search.error} />
    ${lines ? lines.length === 0 ? html`<p class="muted">No caption line matches.</p>`
      : html`<ul class="plain stack" aria-label="Transcript lines">
        ${lines.map((l, i) => html`<li key=${i}><span class="muted">${when(l.at)}</span> ${l.text}</li>`)}
      </ul>` : null}
  <//>`;
}
