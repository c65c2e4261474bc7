// The one live socket of the page: opened at start, opened again after a drop
// (asking for the frames missed since the first hello), and handed to pages
// by frame type. The latest data of each state frame is kept, so a page that
// opens later starts from what is known.
import { liveAddress, shapeCheck, signedIn } from "./api.js";
import { liveFrames } from "./operations.js";
import { useEffect, useState } from "./html.js";

const listeners = new Map();  // frame type -> set of functions
const stateListeners = new Set();
const latest = new Map();  // frame type -> data of the newest frame
let socket = null;
let since = null;
let retryMs = 500;
let state = "connecting";  // "connecting", "open", "closed"

function setState(next) {
  state = next;
  for (const fn of stateListeners) fn(next);
}

function deliver(type, data) {
  latest.set(type, data);
  const set = listeners.get(type);
  if (set) for (const fn of set) fn(data);
}

function open() {
  if (!signedIn) {
    setState("closed");
    return;
  }
  setState("connecting");
  socket = new WebSocket(liveAddress(since));
  socket.onopen = () => {
    retryMs = 500;
    setState("open");
  };
  socket.onmessage = (message) => {
    let frame;
    try {
      frame = JSON.parse(message.data);
    } catch {
      return;
    }
    if (!frame || typeof frame.type !== "string") return;
    if (liveFrames[frame.type]) shapeCheck(liveFrames[frame.type], frame.data, `live frame ${frame.type}`);
    if (frame.type === "hello" && since === null) since = frame.data?.seq ?? null;
    deliver(frame.type, frame.data);
  };
  socket.onclose = () => {
    socket = null;
    setState("closed");
    setTimeout(open, retryMs);
    retryMs = Math.min(retryMs * 2, 8000);
  };
}

export function startLive() {
  if (!socket && state !== "open") open();
}

export function onFrame(type, fn) {
  if (!listeners.has(type)) listeners.set(type, new Set());
  listeners.get(type).add(fn);
  return () => listeners.get(type).delete(fn);
}

export function latestFrame(type) {
  return latest.get(type);
}

// Calls `fn` with the data of every frame of `type` while the component lives.
export function useFrame(type, fn) {
  useEffect(() => onFrame(type, fn), [type, fn]);
}

// The data of the newest frame of `type`, kept current; undefined until one came.
export function useLatest(type) {
  const [value, setValue] = useState(() => latest.get(type));
  useEffect(() => {
    setValue(latest.get(type));
    return onFrame(type, setValue);
  }, [type]);
  return value;
}

export function useLinkState() {
  const [value, setValue] = useState(state);
  useEffect(() => {
    stateListeners.add(setValue);
    setValue(state);
    return () => stateListeners.delete(setValue);
  }, []);
  return value;
}
