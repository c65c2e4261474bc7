// The one live socket of the page: opened at start, opened again after a drop
// (asking for the frames missed since the first hello), and handed to pages
// by frame type. The latest data of each state frame is kept, so a page that
// opens later starts from what is known.
import { liveAddress, shapeCheck, signedIn } from "./api.js";
import { liveFrames } from "./operations.js";
import { useEffect, useState } from "./html.js";

const listeners = new Map();  // frame type -> set of functions
const stateListeners = new Set();
// Frame type -> the newest frame: its text, and its data once read. A frame
// nobody listens to is read only when a page asks for it: the queue frame
// holds every waiting alert, and a burst of alerts sends one per alert.
const latest = new Map();
let socket = null;
let since = null;
let retryMs = 500;
let state = "connecting";  // "connecting", "open", "closed"

function setState(next) {
  state = next;
  for (const fn of stateListeners) fn(next);
}

function read(text) {
  try {
    const frame = JSON.parse(text);
    return frame && typeof frame.type === "string" ? frame : null;
  } catch {
    return null;
  }
}

// The server writes a frame's members in name order, so its type stands at the end.
function typeOf(text) {
  const m = /"type":"([a-z_]+)","v":1\}\s*$/.exec(text.slice(-80));
  return m ? m[1] : null;
}

function dataOf(entry) {
  if (entry.data === undefined) {
    const frame = read(entry.text);
    entry.data = frame ? frame.data : null;
    if (frame && liveFrames[frame.type]) shapeCheck(liveFrames[frame.type], frame.data, `live frame ${frame.type}`);
  }
  return entry.data;
}

function receive(text) {
  let type = typeOf(text);
  const entry = { text, data: undefined };
  if (type === null) {
    const frame = read(text);
    if (!frame) return;
    type = frame.type;
    dataOf(entry);
  }
  latest.set(type, entry);
  const set = listeners.get(type);
  if (type === "hello" && since === null) since = dataOf(entry)?.seq ?? null;
  if (set && set.size) {
    const data = dataOf(entry);
    for (const fn of set) fn(data);
  }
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
    if (typeof message.data === "string") receive(message.data);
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
  const entry = latest.get(type);
  return entry ? dataOf(entry) : undefined;
}

// Calls `fn` with the data of every frame of `type` while the component lives.
export function useFrame(type, fn) {
  useEffect(() => onFrame(type, fn), [type, fn]);
}

// The data of the newest frame of `type`, kept current; undefined until one came.
export function useLatest(type) {
  const [value, setValue] = useState(() => latestFrame(type));
  useEffect(() => {
    setValue(latestFrame(type));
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

// Calls `load` a moment after frames of `types` come in: once per burst, not
// once per frame.
export function useSoonAfter(types, load, ms = 1000) {
  const key = types.join(" ");
  useEffect(() => {
    let pending = null;
    const soon = () => {
      if (pending) return;
      pending = setTimeout(() => {
        pending = null;
        load();
      }, ms);
    };
    const offs = types.map((t) => onFrame(t, soon));
    return () => {
      for (const off of offs) off();
      clearTimeout(pending);
    };
  }, [key, load, ms]);
}
