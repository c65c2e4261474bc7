// The overlay page: one canvas of the overlay's size, scaled to the browser
// source, with the overlay's widgets placed on it. It takes its overlay and
// the live state from the overlay socket's snapshot, follows the frames that
// come after, plays the alerts as the alert queue releases them and tells
// the queue when each started and ended. Nothing runs while nothing changes:
// no animation-frame loop and no timer outside a playing alert.
import { OverlaySocket } from "./socket.js";
import { AlertPlayer } from "./alerts/player.js";
import { SpeechPlayer } from "./alerts/speech.js";
import { buildWidget } from "./widgets/index.js";
import { isObject } from "./dom.js";

const root = document.getElementById("overlay-root");
root.dataset.ready = "yes";
const token = (location.pathname.match(/\/o\/([^/]+)\//) || [])[1] || "";

const page = {
  overlay: null,
  state: {},
  widgets: [],
  mediaUrl(ref) {
    if (typeof ref !== "string" || !ref) return null;
    if (/^[A-Za-z0-9]{1,64}$/.test(ref)) return `media/${ref}`;
    // Media that ships with the program; none of it is a file of the library.
    if (/^asset:[a-z0-9_./-]{1,200}$/.test(ref) && !ref.includes("..")) return `assets/media/${ref.slice(6)}`;
    return null;
  },
  ack(alertId, phase) {
    socket.send({ type: "ack", data: { alert_id: alertId, phase } });
  },
  alertPlaying(on) {
    each("alertPlaying", on);
  },
  countdown(id, left) {
    each("countdown", left, id);
  },
  alertBoxes() {
    return this.widgets.filter((w) => w.kind === "alerts" && w.box);
  },
};

const player = new AlertPlayer(page);
const speech = new SpeechPlayer(page);

function fit() {
  const o = page.overlay;
  if (!o) return;
  const scale = Math.min(window.innerWidth / o.width, window.innerHeight / o.height) || 1;
  root.style.width = `${o.width}px`;
  root.style.height = `${o.height}px`;
  root.style.transform = scale === 1 ? "" : `scale(${scale})`;
}
window.addEventListener("resize", fit);

function each(method, ...args) {
  for (const w of page.widgets) {
    if (typeof w[method] === "function") {
      try {
        w[method](...args);
      } catch (e) {
        console.error(`widget ${w.id}:`, e);
      }
    }
  }
}

function rebuild() {
  each("destroy");
  page.widgets = [];
  root.replaceChildren();
  const o = page.overlay;
  if (!o) return;
  fit();
  for (const spec of Array.isArray(o.widgets) ? o.widgets : []) {
    if (!isObject(spec) || spec.hidden === true) continue;
    const w = buildWidget(spec, page);
    if (!w) continue;
    const el = w.el;
    el.classList.add("widget", "kind-" + spec.kind);
    el.dataset.widget = spec.id;
    Object.assign(el.style, {
      left: `${spec.x}px`,
      top: `${spec.y}px`,
      width: `${spec.w}px`,
      height: `${spec.h}px`,
    });
    if (typeof spec.opacity === "number" && spec.opacity !== 1) el.style.opacity = String(spec.opacity);
    if (typeof spec.rotation === "number" && spec.rotation !== 0) el.style.transform = `rotate(${spec.rotation}deg)`;
    root.append(el);
    page.widgets.push(w);
  }
  each("state", page.state, Object.keys(page.state));
  player.remount();
}

function onFrame(frame) {
  const data = frame.data;
  switch (frame.type) {
    case "snapshot":
      if (!isObject(data)) return;
      if (isObject(data.overlay)) page.overlay = data.overlay;
      page.state = isObject(data.state) ? data.state : {};
      rebuild();
      document.documentElement.dataset.connected = "yes";
      break;
    case "config":
      if (!isObject(data)) return;
      page.overlay = data;
      rebuild();
      break;
    case "state":
      if (!isObject(data)) return;
      Object.assign(page.state, data);
      each("state", page.state, Object.keys(data));
      break;
    case "music":
      page.state.music = data;
      each("state", page.state, ["music"]);
      break;
    case "event":
      if (isObject(data)) each("event", data);
      break;
    case "alert":
      if (isObject(data)) player.play(data);
      break;
    case "alert_hide":
      if (isObject(data)) player.hide(String(data.alert_id || ""));
      break;
    case "tts":
      if (isObject(data)) speech.say(data);
      break;
    case "tts_stop":
      speech.stop(isObject(data) && Array.isArray(data.ids) ? data.ids : undefined);
      break;
    case "clear_chat":
    case "delete_message":
    case "delete_user":
      if (isObject(data)) each("moderate", frame.type, data);
      break;
    default:
      break;
  }
}

function gone() {
  player.stop();
  speech.stop();
  each("destroy");
  page.widgets = [];
  page.overlay = null;
  root.replaceChildren();
  document.documentElement.dataset.connected = "revoked";
}

const socket = new OverlaySocket(`ws://${location.host}/o/${token}/ws`, { frame: onFrame, gone });
socket.start();

function visibility(visible) {
  socket.send({ type: "visibility", data: { visible } });
}
document.addEventListener("visibilitychange", () => visibility(document.visibilityState === "visible"));
// OBS Studio's browser source tells its page when the source is shown or hidden.
window.addEventListener("obsSourceVisibleChanged", (e) => visibility(!!(e.detail && e.detail.visible)));
