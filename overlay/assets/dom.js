// Small DOM helpers: the pages build plain elements, never markup strings,
// so no text from a viewer is ever read as HTML.

export function h(tag, attrs, ...children) {
  const el = document.createElement(tag);
  if (attrs) {
    for (const [k, v] of Object.entries(attrs)) {
      if (v === undefined || v === null || v === false) continue;
      if (k === "class") el.className = v;
      else if (k === "style") Object.assign(el.style, v);
      else if (k === "text") el.textContent = v;
      else el.setAttribute(k, v === true ? "" : String(v));
    }
  }
  for (const c of children.flat()) {
    if (c === undefined || c === null || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return el;
}

export function clear(el) {
  el.replaceChildren();
  return el;
}

export function setVars(el, vars) {
  for (const [k, v] of Object.entries(vars)) {
    if (v === undefined || v === null || v === "") el.style.removeProperty(k);
    else el.style.setProperty(k, String(v));
  }
}

export function isObject(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

// A colour as the designs write it, or nothing.
export function colour(v) {
  return typeof v === "string" && /^(#[0-9a-fA-F]{3,8}|transparent)$/.test(v) ? v : undefined;
}

export function num(v, fallback) {
  return typeof v === "number" && Number.isFinite(v) ? v : fallback;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
}
