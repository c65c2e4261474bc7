// A web dock: any web page (a chat, a dashboard) opened in a small window of the
// desktop program on this computer; the same address again brings its window to
// the front.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, TextField, useAction } from "../../lib/components.js";

export function WebWindowCard() {
  const [name, setName] = useState("");
  const [url, setUrl] = useState("");
  const open = useAction();
  const submit = (e) => {
    e.preventDefault();
    open.run(async () => {
      await call("openWebWindow", { body: { name, url } });
      return `${name.trim()} is open in a window of its own.`;
    });
  };
  return html`<${Card} title="Web docks" id="studio-web-window">
    <form onSubmit=${submit}>
      <div class="fields">
        <${TextField} label="Window title" value=${name} onValue=${setName} />
        <${TextField} label="Web address" type="url" value=${url} onValue=${setUrl} help="An http or https address." />
      </div>
      <div class="actions">
        <button type="submit" disabled=${open.busy || !name.trim() || !url.trim()}>Open in a window</button>
      </div>
    </form>
    <${OkMessage}>${typeof open.done === "string" ? open.done : null}<//>
    <${ErrorMessage} error=${open.error} />
  <//>`;
}
