// The application settings, as a form with their limits. Only changed members
// are sent; the crash-report choice goes on its own, as the program applies it
// only then. The look of this window follows the theme and motion settings.
// Live captions list the local speech models and whether each is on this computer;
// one that is can be deleted.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckField, ErrorMessage, Later, OkMessage, Page, Pill, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";
import { useDocumentForm } from "../../lib/document_form.js";
import { OpenInBrowserCard } from "../pairing/open_in_browser.js";

const themes = ["system", "dark", "light", "graphite", "slate", "moonlight", "forest", "ember", "obsidian", "daylight", "mist", "linen", "contrast"];
const lightThemes = new Set(["light", "daylight", "mist", "linen"]);
const named = (values, words = {}) => values.map((v) => [v, words[v] ?? v[0].toUpperCase() + v.slice(1)]);

const members = Object.keys({
  keep_chat_days: 0, test_alerts: 0, bot_enabled: 0, auto_ban_on_sight: 0, theme: 0, reduced_motion: 0,
  low_motion_overlays: 0, lan_access: 0, api_keys_over_lan: 0, never_update_while_live: 0, launch_at_login: 0,
  close_to_tray: 0, language: 0, currency: 0, youtube_privacy: 0, crash_reports: 0,
});

// This window's look from the settings: the system's choice, or dark or light.
export function applyLook(settings) {
  const root = document.documentElement;
  if (!settings || settings.theme === "system") delete root.dataset.theme;
  else root.dataset.theme = lightThemes.has(settings.theme) ? "light" : "dark";
  if (!settings || settings.reduced_motion === "system") delete root.dataset.motion;
  else root.dataset.motion = settings.reduced_motion;
}

const modelStates = {
  ready: ["ok", "On this computer"], missing: ["idle", "Not downloaded"], downloading: ["warn", "Downloading"],
  failed: ["bad", "Download failed"],
};

function CaptionsCard() {
  const read = useAction();
  const remove = useAction();
  const [models, setModels] = useState(null);
  useEffect(() => {
    read.run(async () => setModels(await call("listSpeechModels")));
  }, []);
  return html`<${Card} title="Live captions" id="captions">
    <p>Captions are written on this computer by a local speech model. Corvalith can't recognise speech yet,
      so captions stay off for now.</p>
    <${ErrorMessage} error=${read.error} />
    <${ErrorMessage} error=${remove.error} />
    ${models ? html`<ul class="plain stack" aria-label="Speech models">
      ${models.map((m) => {
        const [tone, word] = modelStates[m.state] ?? ["idle", m.state];
        return html`<li key=${m.id} data-model=${m.id}>
          <strong>${m.label}</strong> <span class="muted">${m.mb} MB</span>
          <${Pill} tone=${tone}>${word}${m.state === "downloading" ? ` ${m.percent} %` : ""}<//>
          ${m.state === "failed" ? html`<span class="muted">${m.reason}</span>` : null}
          ${m.state === "ready" ? html`<button type="button" disabled=${remove.busy}
            onClick=${() => remove.run(async () => setModels(await call("deleteSpeechModel", { params: { id: m.id } })))}>
            Delete ${m.label}</button>` : null}
        </li>`;
      })}
    </ul>` : null}
  <//>`;
}

const draftOf = (s) => ({ ...s, keep_chat_days: String(s.keep_chat_days) });

export default function Settings() {
  const { saved, draft, setDraft, read, save, store } = useDocumentForm("readSettings", draftOf, applyLook);
  useReady("settings", saved !== null || read.error !== null);

  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  // The checks' texts begin with the member they are about.
  const placed = placeError(save.error, members.map((m) => [new RegExp(`^${m}:`), m]), members);
  const submit = async (e) => {
    e.preventDefault();
    const change = {};
    for (const m of members) {
      const value = m === "keep_chat_days" ? (draft[m].trim() === "" ? draft[m] : Number(draft[m])) : draft[m];
      if (value !== saved[m]) change[m] = value;
    }
    const crash = change.crash_reports;
    delete change.crash_reports;
    await store(async () => {
      let now = saved;
      if (Object.keys(change).length) now = await call("changeSettings", { body: change });
      if (crash !== undefined) now = await call("changeSettings", { body: { crash_reports: crash } });
      return now;
    });
  };
  const error = (m) => placed.fields[m];

  return html`<${Page} title="Settings">
    <${ErrorMessage} error=${read.error} />
    ${draft ? html`<form onSubmit=${submit} novalidate aria-label="Settings">
      <div class="stack">
        <${Card} title="Look" id="look">
          <div class="fields">
            <${SelectField} label="Theme" value=${draft.theme} onValue=${set("theme")} options=${named(themes)}
              error=${error("theme")} help="System follows your computer's dark or light choice." />
            <${SelectField} label="Reduce motion" value=${draft.reduced_motion} onValue=${set("reduced_motion")}
              options=${named(["system", "on", "off"], { system: "As the system says" })} error=${error("reduced_motion")} />
            <${CheckField} label="Overlays use their low-motion looks" checked=${draft.low_motion_overlays}
              onValue=${set("low_motion_overlays")} />
            <${TextField} label="Language" value=${draft.language} onValue=${set("language")} error=${error("language")}
              help="A language tag like en or hi-IN." />
            <${TextField} label="Currency" value=${draft.currency} onValue=${set("currency")} error=${error("currency")}
              help="Three capital letters like INR or USD." maxlength="3" />
          </div>
        <//>
        <${Card} title="Alerts and chat" id="alerts-chat">
          <div class="fields">
            <${CheckField} label="Test alerts" checked=${draft.test_alerts} onValue=${set("test_alerts")} />
            <${CheckField} label="Chat bot" checked=${draft.bot_enabled} onValue=${set("bot_enabled")} />
            <${CheckField} label="Ban people on the ban list when they show up" checked=${draft.auto_ban_on_sight}
              onValue=${set("auto_ban_on_sight")} />
            <${TextField} label="Keep chat for (days)" type="number" inputmode="numeric" value=${draft.keep_chat_days}
              onValue=${set("keep_chat_days")} error=${error("keep_chat_days")} help="1 to 3650 days." />
            <${SelectField} label="YouTube broadcasts are" value=${draft.youtube_privacy} onValue=${set("youtube_privacy")}
              options=${named(["public", "unlisted", "private"])} error=${error("youtube_privacy")} />
          </div>
        <//>
        <${Card} title="This computer" id="computer">
          <div class="fields">
            <${CheckField} label="Allow other devices on the network" checked=${draft.lan_access} onValue=${set("lan_access")}
              help="Takes effect after Corvalith restarts." />
            <${CheckField} label="Accept API keys from other devices" checked=${draft.api_keys_over_lan}
              onValue=${set("api_keys_over_lan")} />
            <${CheckField} label="Start Corvalith when I sign in" checked=${draft.launch_at_login} onValue=${set("launch_at_login")} />
            <${CheckField} label="Closing the window keeps Corvalith in the tray" checked=${draft.close_to_tray}
              onValue=${set("close_to_tray")} />
            <${CheckField} label="Never update while I'm live" checked=${draft.never_update_while_live}
              onValue=${set("never_update_while_live")} />
            <${SelectField} label="Send crash reports" value=${draft.crash_reports} onValue=${set("crash_reports")}
              options=${named(["ask", "always", "never"], { ask: "Ask each time" })} error=${error("crash_reports")} />
          </div>
        <//>
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${save.busy}>Save the settings</button>
        ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
      </div>
    </form>` : null}
    <div class="stack"><${CaptionsCard} /></div>
    <div class="stack"><${OpenInBrowserCard} /></div>
    <div class="stack"><${Later}>The settings of chat moderation, the chat bot, speech, OBS and the other features get
      their pages as those features come to Corvalith.<//></div>
  <//>`;
}
