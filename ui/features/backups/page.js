// Backups: Corvalith copies its database every day and before updates and
// imports. A restore is staged here and put in place when Corvalith starts
// again; only the PC itself may ask for one.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, ErrorMessage, Later, OkMessage, Page, TextField, useAction, useReady } from "../../lib/components.js";

export default function Backups() {
  const [id, setId] = useState("");
  const restore = useAction();
  const placed = placeError(restore.error, [], []);
  const notFound = restore.error?.code === "not_found";
  useReady("backups", true);
  const submit = (e) => {
    e.preventDefault();
    restore.run(() => call("restoreBackup", { params: { id: id.trim() } }));
  };
  return html`<${Page} title="Backups" intro="Copies of everything Corvalith keeps, made every day and before updates and imports.">
    <div class="stack">
      <${Card} title="Your backups" id="backup-list">
        <${Later}>The list of backups comes in a later version of Corvalith. They are in the folder backups of
          Corvalith's data folder, one file each, named by the time they were made and why, like 1798370284801-daily.db.<//>
      <//>
      <${Card} title="Restore a backup" id="restore">
        <form onSubmit=${submit} novalidate aria-label="Restore a backup">
          <div class="fields">
            <${TextField} label="Backup" value=${id} onValue=${setId} wide
              error=${notFound ? restore.error.message : undefined}
              help="The backup's file name without .db, like 1798370284801-daily." />
          </div>
          ${notFound ? null : html`<${ErrorMessage} error=${placed.form} />`}
          <div class="actions">
            <button type="submit" class="primary" disabled=${restore.busy || id.trim() === ""}>Restore it</button>
          </div>
          ${restore.done ? html`<${OkMessage}>${restore.done.message}<//>` : null}
        </form>
      <//>
    </div>
  <//>`;
}
