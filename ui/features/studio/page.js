// The Studio: whether it is there and open, its automatic encoder settings, the program restarted, its statistics
// and the live watch's alerts,
// recording (paused, resumed, and its next file) and the replay buffer switched on and off (and saved), whether it may capture
// the screen, the picture views paused and drawn again, the
// be-right-back break, the VST plug-ins, the output settings with the shortcut
// keys, whether the vertical picture follows a subject (and asking it to), live
// captions and their transcript, and the program's log: its newest lines, or
// its file in the file manager.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ConfirmButton, ErrorMessage, OkMessage, Page, Pill, useAction, useReady } from "../../lib/components.js";
import { AutoConfigCard } from "./auto_config_card.js";
import { CaptionsCard } from "./captions_card.js";
import { ClipSave } from "./clip_save.js";
import { SettingsCard } from "./settings_card.js";
import { LiveAlertsCard } from "./live_alerts_card.js";
import { StatsCard } from "./stats_card.js";
import { StreamControl } from "./stream_control.js";
import { TranscriptCard } from "./transcript_card.js";
import { VerticalFollowCard } from "./vertical_follow_card.js";
import { WebWindowCard } from "./web_window_card.js";

function StatusCard({ status, failure, onStatus }) {
  const start = useAction();
  const restart = useAction();
  const state = !status ? null
    : !status.available ? ["idle", "Not on this computer"]
    : status.running ? ["ok", "Open"] : ["warn", "Not started"];
  return html`<${Card} title="The Studio" id="studio-status">
    <${ErrorMessage} error=${failure} />
    ${status ? html`<dl class="facts">
      <dt>State</dt><dd><${Pill} tone=${state[0]}>${state[1]}<//></dd>
      <dt>Engine</dt><dd>${status.version ?? "—"}</dd>
      ${status.renderer ? html`<dt>Drawing with</dt><dd>${status.renderer}</dd>` : null}
    </dl>
    ${status.running ? html`<div class="actions" id="studio-stop">
      <${ConfirmButton} label="Stop the Studio" question="Stop the Studio? Its stream and recording end." yes="Stop"
        disabled=${start.busy} onConfirm=${() => start.run(async () => onStatus(await call("stopStudio")))} />
      <${ErrorMessage} error=${start.error} />
    </div>` : html`<div class="actions" id="studio-start">
      <button type="button" class="primary" disabled=${start.busy}
        onClick=${() => start.run(async () => onStatus(await call("startStudio")))}>Start the Studio</button>
      <${ErrorMessage} error=${start.error} />
    </div>`}
    ${status.available ? html`<div class="actions" id="studio-restart">
      <${ConfirmButton} label="Restart Corvalith" question="Close Corvalith and open it again?" yes="Restart"
        disabled=${restart.busy} onConfirm=${() => restart.run(() => call("restartStudio"))} />
      ${restart.done ? html`<${OkMessage}>Corvalith is restarting.<//>` : null}
      <${ErrorMessage} error=${restart.error} />
    </div>` : null}
    ${status.detail ? html`<p>${status.detail}</p>` : null}
    ${status.safe_mode?.active ? html`<p><${Pill} tone="warn">Safe Mode<//> ${status.safe_mode.reason ?? ""}</p>` : null}
    ${status.recovered ? html`<p>Corvalith closed unexpectedly last time.
      ${status.recovered.again.length ? ` Started again: ${status.recovered.again.join(", ")}.` : ""}</p>` : null}` : null}
  <//>`;
}

// One output switched on or off; the Studio's own answer is shown as it came.
function OutputSwitch({ label, operation, id }) {
  const action = useAction();
  const turn = (on) => action.run(() => call(operation, { body: { on } }));
  return html`<div class="actions" id=${id}>
    <button type="button" class="primary" disabled=${action.busy} onClick=${() => turn(true)}>Start ${label}</button>
    <button type="button" disabled=${action.busy} onClick=${() => turn(false)}>Stop ${label}</button>
    ${action.done ? html`<${OkMessage}>The Studio took it.<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// The running recording goes on in a new file from its next key frame, without a gap.
function RecordingSplit() {
  const action = useAction();
  return html`<div class="actions" id="recording-split">
    <button type="button" disabled=${action.busy} onClick=${() => action.run(() => call("splitStudioRecording"))}>New file</button>
    ${action.done ? html`<${OkMessage}>The recording goes on in a new file.<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// The running recording paused and resumed; the Studio's statistics say which it is.
function RecordingPause() {
  const action = useAction();
  const [recording, setRecording] = useState(null);
  const readState = async () => setRecording((await call("readStudioStats")).recording);
  useEffect(() => { readState().catch(() => setRecording(null)); }, []);
  const turn = (on) => action.run(async () => {
    try {
      await call("pauseStudioRecording", { body: { on } });
    } finally {
      await readState().catch(() => setRecording(null));
    }
  });
  const paused = recording?.active && recording.paused;
  return html`<div class="actions" id="recording-pause">
    <button type="button" disabled=${action.busy} onClick=${() => turn(!paused)}>
      ${paused ? "Resume the recording" : "Pause the recording"}</button>
    <${Pill} tone=${!recording?.active ? "idle" : paused ? "warn" : "ok"}>${!recording?.active ? "Not recording"
      : paused ? "Paused" : "Recording"}<//>
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// What the replay buffer holds, written to a file as it is; no marker is dropped.
function ReplaySave() {
  const action = useAction();
  return html`<div class="actions" id="replay-save">
    <button type="button" disabled=${action.busy} onClick=${() => action.run(() => call("saveReplayBuffer"))}>
      Save the replay buffer</button>
    ${action.done?.file ? html`<${OkMessage}>Saved as ${action.done.file}.<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// Whether this computer lets the Studio capture the screen, and asking it to.
function ScreenAccessCard() {
  const action = useAction();
  const [access, setAccess] = useState(null);
  useEffect(() => { action.run(async () => setAccess(await call("readScreenAccess"))); }, []);
  const fix = () => action.run(async () => setAccess(await call("fixScreenAccess")));
  return html`<${Card} title="Screen capture" id="studio-screen-access">
    ${access ? html`<p data-granted=${String(access.granted)}>${access.granted
      ? html`<${Pill} tone="ok">Allowed<//> The Studio may capture the screen.`
      : html`<${Pill} tone="warn">Not allowed<//> The Studio can't capture the screen yet.`}</p>` : null}
    ${!access?.granted ? html`<div class="actions">
      <button type="button" class="primary" disabled=${action.busy} onClick=${fix}>Allow screen capture</button>
    </div>` : null}
    <${ErrorMessage} error=${action.error} />
  <//>`;
}

// The picture views stop drawing while paused; the Studio says which way they
// are, read as the page opens and after each press.
function PreviewPause() {
  const action = useAction();
  const [paused, setPaused] = useState(null);
  // Without a Studio nothing is drawn, so nothing is said until a press.
  useEffect(() => { call("readPreviewPaused").then((r) => setPaused(r.paused)).catch(() => {}); }, []);
  const turn = (on) => action.run(async () => setPaused((await call("setPreviewPaused", { body: { paused: on } })).paused));
  return html`<div class="actions" id="preview-pause">
    <button type="button" disabled=${action.busy} onClick=${() => turn(true)}>Pause the picture views</button>
    <button type="button" disabled=${action.busy} onClick=${() => turn(false)}>Draw them again</button>
    ${paused === null ? null : html`<${Pill} tone=${paused ? "warn" : "ok"}>${paused ? "Paused" : "Drawing"}<//>`}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// The be-right-back break by hand, on the Studio or OBS, whichever runs the program.
function BrbSwitch() {
  const action = useAction();
  const [brb, setBrb] = useState(null);
  const turn = (on) => action.run(async () => setBrb(await call("setBrb", { body: { on } })));
  return html`<div class="actions" id="brb-switch">
    <button type="button" disabled=${action.busy} onClick=${() => turn(true)}>Start the break</button>
    <button type="button" disabled=${action.busy} onClick=${() => turn(false)}>End the break</button>
    ${brb ? html`<${OkMessage}>${brb.on ? `On ${brb.scene} until the break ends.` : `Back on ${brb.scene}.`}<//>` : null}
    <${ErrorMessage} error=${action.error} />
  </div>`;
}

// Whether VST audio plug-ins can be used here, and those found.
function VstCard() {
  const look = useAction();
  const [list, setList] = useState(null);
  return html`<${Card} title="VST plug-ins" id="studio-vst">
    <div class="actions">
      <button type="button" disabled=${look.busy}
        onClick=${() => look.run(async () => setList(await call("listVstPlugins", { query: { rescan: true } })))}>Look for plug-ins</button>
    </div>
    <${ErrorMessage} error=${look.error} />
    ${list ? html`${list.why ? html`<p>${list.why}</p>` : null}
      ${list.plugins.length === 0 ? html`<p class="muted">No plug-ins found.</p>`
        : html`<ul>${list.plugins.map((p, i) => html`<li key=${i}>${p.name ?? JSON.stringify(p)}</li>`)}</ul>`}` : null}
  <//>`;
}

function LogCard() {
  const read = useAction();
  const show = useAction();
  const [log, setLog] = useState(null);
  return html`<${Card} title="The log" id="studio-log">
    <div class="actions">
      <button type="button" disabled=${read.busy} onClick=${() => read.run(async () => setLog(await call("readStudioLog", { query: { lines: 200 } })))}>
        Show the newest lines</button>
      <button type="button" disabled=${show.busy} onClick=${() => show.run(() => call("showStudioLog"))}>
        Show the log file in its folder</button>
    </div>
    ${show.done ? html`<${OkMessage}>The file manager shows the log file.<//>` : null}
    <${ErrorMessage} error=${show.error} />
    <${ErrorMessage} error=${read.error} />
    ${log ? html`<p class="muted mono">${log.file}</p>
      ${log.lines.length === 0 ? html`<p class="muted">The log is empty.</p>`
        : html`<pre class="log" tabindex="0" aria-label="Log lines">${log.lines.join("\n")}</pre>`}` : null}
  <//>`;
}

export default function Studio() {
  const [status, setStatus] = useState(null);
  const read = useAction();
  useEffect(() => {
    read.run(async () => setStatus(await call("studioStatus")));
  }, []);
  useReady("studio", status !== null || read.error !== null);
  return html`<${Page} title="Studio" intro="The built-in Studio's state and statistics, its recording and replay buffer, its picture views, the be-right-back break, the VST plug-ins, the output settings and their automatic settings, the vertical picture, live captions, the transcript, web docks and the program's log.">
    <div class="stack">
      <${StatusCard} status=${status} failure=${read.error} onStatus=${setStatus} />
      <${StatsCard} />
      <${LiveAlertsCard} />
      <${Card} title="Stream" id="studio-stream-card"><${StreamControl} /><//>
      <${Card} title="Recording" id="studio-recording">
        <${OutputSwitch} label="recording" operation="setStudioRecording" id="recording-switch" />
        <${RecordingPause} />
        <${RecordingSplit} />
      <//>
      <${Card} title="Replay buffer" id="studio-replay">
        <${OutputSwitch} label="the replay buffer" operation="setStudioReplayBuffer" id="replay-switch" />
        <${ReplaySave} />
        <${ClipSave} />
      <//>
      <${Card} title="Picture views" id="studio-views"><${PreviewPause} /><//>
      <${Card} title="Be right back" id="studio-brb"><${BrbSwitch} /><//>
      <${ScreenAccessCard} />
      <${VstCard} />
      <${SettingsCard} />
      <${AutoConfigCard} />
      <${VerticalFollowCard} />
      <${CaptionsCard} />
      <${TranscriptCard} />
      <${WebWindowCard} />
      <${LogCard} />
    </div>
  <//>`;
}
