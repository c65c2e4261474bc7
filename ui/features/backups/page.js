// Backups: Corvalith copies its database every day and before updates and
// imports, and whenever asked here. A restore is staged here and put in place
// when Corvalith starts again; only the PC itself may ask for one.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ConfirmButton, ErrorMessage, OkMessage, Page, useAction, useReady, when } from "../../lib/components.js";

const reasons = {
  daily: "Every day", manual: "Made by hand", migration: "Before a database upgrade", restore: "Before a restore",
  update: "Before an update", import: "Before an import", other: "Other",
};

const sizeOf = (bytes) => bytes >= 1048576 ? `${(bytes / 1048576).toFixed(1)} MB` : `${Math.max(1, Math.round(bytes / 1024))} KB`;

function BackupRow({ backup, restore }) {
  return html`<tr data-backup=${backup.id}>
    <td>${when(backup.created_at)}</td><td>${reasons[backup.reason] ?? backup.reason}</td>
    <td>${backup.version ?? "—"}</td><td>${sizeOf(backup.bytes)}</td>
    <td><${ConfirmButton} label="Restore" what=${`the backup of ${when(backup.created_at)}`} danger=${false}
      question="Put this backup in place when Corvalith starts again?" yes="Restore at the next start"
      disabled=${restore.busy} onConfirm=${() => restore.run(() => call("restoreBackup", { params: { id: backup.id } }))} /></td>
  </tr>`;
}

export default function Backups() {
  const [list, setList] = useState(null);
  const load = useAction();
  const make = useAction();
  const restore = useAction();
  useEffect(() => {
    load.run(async () => setList(await call("listBackups")));
  }, []);
  useReady("backups", list !== null || load.error !== null);
  const makeNow = async () => {
    const now = await make.run(() => call("makeBackup"));
    if (now) setList(now);
  };
  return html`<${Page} title="Backups" intro="Copies of everything Corvalith keeps, made every day and before updates and imports.">
    <div class="stack">
      <${Card} title="Your backups" id="backup-list">
        <div class="actions">
          <button type="button" class="primary" onClick=${makeNow} disabled=${make.busy}>Make a backup now</button>
        </div>
        <${ErrorMessage} error=${load.error || make.error} />
        ${make.done ? html`<${OkMessage}>Backup made.<//>` : null}
        ${list && list.length === 0 ? html`<p class="muted">No backup yet. Corvalith makes the first one today.</p>` : null}
        ${list && list.length ? html`<div class="table-wrap"><table>
          <caption class="sr-only">Backups, newest first</caption>
          <thead><tr><th scope="col">Made</th><th scope="col">Why</th><th scope="col">Version</th><th scope="col">Size</th>
            <th scope="col">Actions</th></tr></thead>
          <tbody>${list.map((b) => html`<${BackupRow} key=${b.id} backup=${b} restore=${restore} />`)}</tbody>
        </table></div>` : null}
        <${ErrorMessage} error=${restore.error} />
        ${restore.done ? html`<${OkMessage}>${restore.done.message}<//>` : null}
      <//>
    </div>
  <//>`;
}
