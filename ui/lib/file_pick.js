// "Browse…" beside a field that names a file or a folder: the desktop's own
// file dialog opens and the path chosen fills the field. Closing the dialog
// without a choice leaves the field as it was.
import { html } from "./html.js";
import { call } from "./api.js";
import { ErrorMessage, useAction } from "./components.js";

// kind: "file", "files", "save" or "folder"; filter: "Images (*.png *.jpg);;…".
// onPath gets a text, or a list of texts for "files".
export function BrowseButton({ kind = "file", filter = "", label, onPath, disabled }) {
  const picking = useAction();
  const browse = () => picking.run(async () => {
    const answer = await call("pickFile", { body: { kind, filter } });
    if (answer.path !== null) onPath(answer.path);
    return answer;
  });
  return html`<span class="browse">
    <button type="button" disabled=${disabled || picking.busy} onClick=${browse}
      title=${label ? `Choose ${label} in a dialog on this computer` : undefined}>Browse…</button>
    <${ErrorMessage} error=${picking.error} />
  </span>`;
}
