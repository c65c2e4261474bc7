// Two settings the scene collection keeps: what is hidden on stream (system
// notifications, named apps), and the help its sound gets (music ducked under
// voices, a loudness target).
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, OkMessage, TextArea, TextField, useAction } from "../../lib/components.js";

const lines = (text) => text.split("\n").map((l) => l.trim()).filter(Boolean);

export function PrivacyCard() {
  const [hideNotifications, setHideNotifications] = useState(true);
  const [apps, setApps] = useState("");
  const [supported, setSupported] = useState(null);
  const load = useAction();
  const act = useAction();
  const show = (p) => {
    setHideNotifications(p.hide_notifications);
    setApps(p.hide_apps.join("\n"));
    setSupported(p.supported);
  };
  useEffect(() => { load.run(async () => show(await call("readPrivacy"))); }, []);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      show(await call("changePrivacy", { body: { hide_notifications: hideNotifications, hide_apps: lines(apps) } }));
      return "The privacy settings are saved.";
    });
  };
  return html`<${Card} title="Privacy on stream" id="scene-privacy">
    ${supported === false ? html`<p class="muted">This computer can't hide these from the picture.</p>` : null}
    <form onSubmit=${submit} novalidate aria-label="Privacy on stream">
      <div class="fields">
        <${CheckField} label="Hide system notifications" checked=${hideNotifications} onValue=${setHideNotifications} />
        <${TextArea} label="Apps to hide" value=${apps} onValue=${setApps}
          help="One app name or bundle id a line; up to 32." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Save the privacy settings</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error ?? load.error} />
  <//>`;
}

// Ducking is off when neither list names a source; an empty target keeps none.
export function AudioCareCard() {
  const [voices, setVoices] = useState("");
  const [music, setMusic] = useState("");
  const [depth, setDepth] = useState("-12");
  const [lufs, setLufs] = useState("");
  const load = useAction();
  const act = useAction();
  const show = (care) => {
    setVoices((care.ducking?.voices ?? []).join("\n"));
    setMusic((care.ducking?.music ?? []).join("\n"));
    setDepth(String(care.ducking?.depth_db ?? -12));
    setLufs(care.loudness_lufs === null ? "" : String(care.loudness_lufs));
  };
  useEffect(() => { load.run(async () => show(await call("readAudioCare"))); }, []);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const [v, m] = [lines(voices), lines(music)];
      const body = { ducking: v.length || m.length ? { voices: v, music: m, depth_db: Number(depth) } : null };
      if (lufs.trim() !== "") body.loudness_lufs = Number(lufs);
      show(await call("changeAudioCare", { body }));
      return "The sound settings are saved.";
    });
  };
  return html`<${Card} title="Sound help" id="scene-audio-care">
    <form onSubmit=${submit} novalidate aria-label="Sound help">
      <div class="fields">
        <${TextArea} label="Voices" value=${voices} onValue=${setVoices} help="Sources that speak, one a line." />
        <${TextArea} label="Music ducked under them" value=${music} onValue=${setMusic}
          help="Sources that go quieter while a voice speaks, one a line." />
        <${TextField} label="Ducked by (dB)" type="number" inputmode="decimal" value=${depth} onValue=${setDepth} help="-40 to -3." />
        <${TextField} label="Loudness target (LUFS)" type="number" inputmode="decimal" value=${lufs} onValue=${setLufs} help="-30 to -8; -14 for most platforms. Empty: none." />
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Save the sound settings</button></div>
    </form>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error ?? load.error} />
  <//>`;
}
