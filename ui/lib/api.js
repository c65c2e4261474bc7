// The client of the local API. The address and the session token come from
// the object the desktop window defines before any page script runs, or, in a
// browser that pairs, from the pairing answer; the token stays in memory and
// is never written anywhere. Failures are thrown as ApiError with the API's
// own code, message and hint, and the refusal's whole body when it carries more.
import { operations, problemsOf } from "./operations.js";

const globals = typeof window !== "undefined" ? window.__CORVALITH__ : undefined;

export const apiBase = globals?.api ?? location.origin;
let token = typeof globals?.token === "string" ? globals.token : "";
export let signedIn = token !== "";

// A paired browser's token, from POST /session/pair; kept for this page only.
export function signInWith(paired) {
  token = paired;
  signedIn = token !== "";
}
export const inDesktop = globals?.desktop === true;
// Only the desktop's own window lays the Studio's native views under its page.
export const viewsInWindow = globals?.views === true;
// Tests ask for every answer to be held against its shape.
const checkShapes = typeof window !== "undefined" && window.__CORVALITH_CHECK_SHAPES__ === true;

export class ApiError extends Error {
  constructor(status, code, message, hint, body = null) {
    super(message);
    this.status = status;
    this.code = code;
    this.hint = hint ?? null;
    this.body = body;
  }
}

function authHeaders() {
  return signedIn ? { Authorization: `Bearer ${token}` } : {};
}

// The live socket's address; browsers can't send a header with a WebSocket,
// so the token rides in the query, as the socket expects.
export function liveAddress(since) {
  const base = apiBase.replace(/^http/, "ws") + "/api/v1/live";
  const query = new URLSearchParams();
  if (signedIn) query.set("session", token);
  if (since !== undefined && since !== null) query.set("since", String(since));
  const text = query.toString();
  return text ? `${base}?${text}` : base;
}

function pathOf(template, params) {
  return template.replace(/\{(\w+)\}/g, (_, name) => {
    if (params?.[name] === undefined) throw new Error(`missing path parameter ${name} for ${template}`);
    return encodeURIComponent(params[name]);
  });
}

// Calls one operation of the table; resolves with the answer's JSON (null for
// an empty answer).
// `empty`: a POST sent with no body at all, for a route that reads the lack
// of one as its own choice.
export async function call(name, { params, query, body, empty = false } = {}) {
  const o = operations[name];
  if (!o) throw new Error(`no operation ${name}`);
  let url = apiBase + "/api/v1" + pathOf(o.path, params);
  if (query) {
    const q = new URLSearchParams();
    for (const [k, v] of Object.entries(query)) {
      if (!o.query.includes(k)) throw new Error(`${name} takes no query parameter ${k}`);
      if (v !== undefined && v !== null && v !== "") q.set(k, String(v));
    }
    if ([...q.keys()].length) url += "?" + q.toString();
  }
  const init = { method: o.method, headers: authHeaders() };
  if (body !== undefined) {
    init.headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(body);
  } else if (!empty && (o.method === "POST" || o.method === "PUT")) {
    // Some actions read no body but every POST is sent as JSON.
    init.headers["Content-Type"] = "application/json";
    init.body = "{}";
  }
  if (checkShapes && o.body && body !== undefined) report(problemsOf(o.body, body), `${name} sends`);
  let response;
  try {
    response = await fetch(url, init);
  } catch {
    throw new ApiError(0, "unreachable", "Corvalith's local server isn't answering.",
      "Check that Corvalith is still running, then try again.");
  }
  const text = await response.text();
  let data = null;
  if (text) {
    try {
      data = JSON.parse(text);
    } catch {
      data = null;
    }
  }
  if (!response.ok) {
    const e = data?.error;
    if (e && typeof e.message === "string") throw new ApiError(response.status, e.code, e.message, e.hint, data);
    throw new ApiError(response.status, `http_${response.status}`, text.trim() || `The request failed (${response.status}).`, null);
  }
  if (checkShapes && o.answer) report(problemsOf(o.answer, data), `${name} answer`);
  return data;
}

// A route that answers a file: its text and the name the server gives it,
// refusals thrown as `call` throws them.
export async function download(name, { params, query } = {}) {
  const o = operations[name];
  if (!o) throw new Error(`no operation ${name}`);
  let url = apiBase + "/api/v1" + pathOf(o.path, params);
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(query ?? {})) {
    if (!o.query.includes(k)) throw new Error(`${name} takes no query parameter ${k}`);
    if (v !== undefined && v !== null && v !== "") q.set(k, String(v));
  }
  if ([...q.keys()].length) url += "?" + q.toString();
  let response;
  try {
    response = await fetch(url, { method: o.method, headers: authHeaders() });
  } catch {
    throw new ApiError(0, "unreachable", "Corvalith's local server isn't answering.",
      "Check that Corvalith is still running, then try again.");
  }
  const text = await response.text();
  if (!response.ok) {
    let e = null;
    try {
      e = JSON.parse(text)?.error;
    } catch {
      e = null;
    }
    if (e && typeof e.message === "string") throw new ApiError(response.status, e.code, e.message, e.hint);
    throw new ApiError(response.status, `http_${response.status}`, text.trim() || `The request failed (${response.status}).`, null);
  }
  const named = /filename="([^"]*)"/.exec(response.headers.get("Content-Disposition") ?? "");
  return { text, fileName: named ? named[1] : "download.txt", type: response.headers.get("Content-Type") ?? "text/plain" };
}

function report(problems, what) {
  if (problems.length) console.error(`${what} doesn't fit its shape: ${problems.join("; ")}`);
}

export function shapeCheck(name, value, what) {
  if (checkShapes) report(problemsOf(name, value), what);
}
