// The frame around every page: the side bar with the pages and the live
// link's state, and the page of the address after "#/". Pages load when first
// opened; the home page is preloaded by index.html.
import { html, useEffect, useLayoutEffect, useState } from "./html.js";
import { signedIn } from "./api.js";
import { startLive, useLinkState } from "./live.js";
import { ErrorMessage, Page, Pill } from "./components.js";
import { features } from "../features/index.js";

function currentPath() {
  const hash = location.hash.replace(/^#\/?/, "");
  // A pairing link opens on the home page once the browser has paired.
  if (hash.startsWith("pair=")) return "home";
  const path = hash.split(/[?/]/)[0];
  return path || "home";
}

function useRoute() {
  const [path, setPath] = useState(currentPath);
  useEffect(() => {
    const follow = () => setPath(currentPath());
    window.addEventListener("hashchange", follow);
    return () => window.removeEventListener("hashchange", follow);
  }, []);
  return path;
}

const loaded = new Map();
const loading = new Map();

function loadPage(feature) {
  if (!loading.has(feature.path)) {
    loading.set(feature.path, feature.load().then((m) => {
      loaded.set(feature.path, m.default);
      return m.default;
    }, (e) => {
      loading.delete(feature.path);
      throw e;
    }));
  }
  return loading.get(feature.path);
}

// The page of the address the window opened starts loading before the frame draws.
{
  const first = features.find((f) => f.path === currentPath());
  if (first && signedIn) loadPage(first).catch(() => {});
}

function usePage(path) {
  const feature = features.find((f) => f.path === path);
  const [page, setPage] = useState(() => (feature && loaded.get(path)) || null);
  const [failure, setFailure] = useState(null);
  // Before the paint, so a page that is loaded already shows in the same frame.
  useLayoutEffect(() => {
    setFailure(null);
    if (!feature) return;
    if (loaded.has(path)) {
      setPage(() => loaded.get(path));
      return;
    }
    setPage(null);
    let live = true;
    loadPage(feature).then(
      (component) => live && setPage(() => component),
      (e) => live && setFailure(e),
    );
    return () => {
      live = false;
    };
  }, [path]);
  return { feature, page, failure };
}

function LinkState() {
  const state = useLinkState();
  const [tone, text] = {
    open: ["ok", "Live updates on"],
    connecting: ["warn", "Connecting…"],
    closed: ["bad", "Live updates lost; reconnecting"],
  }[state];
  return html`<p class="link-state" role="status"><${Pill} tone=${tone}>${text}<//></p>`;
}

function SideBar({ path }) {
  return html`<nav class="side" aria-label="Pages">
    <div class="brand">Corvalith</div>
    <ul>
      ${features.map((f) => html`<li>
        <a href=${`#/${f.path}`} aria-current=${f.path === path ? "page" : undefined}>
          ${f.label}${f.later ? html` <span class="later">(later)</span>` : null}
        </a>
      </li>`)}
    </ul>
    <${LinkState} />
  </nav>`;
}

// Only a browser without the window's token pairs: its form loads then.
function Pairing({ onPaired }) {
  const [Form, setForm] = useState(null);
  const [failure, setFailure] = useState(null);
  useEffect(() => {
    import("../features/pairing/pair_browser.js").then((m) => setForm(() => m.PairBrowser), setFailure);
  }, []);
  if (failure) return html`<main id="main" class="boot"><${ErrorMessage} error=${failure} /></main>`;
  return Form ? html`<${Form} onPaired=${onPaired} />` : html`<main id="main" class="boot"><p role="status">Opening…</p></main>`;
}

export function Shell() {
  const path = useRoute();
  // Turns true once a browser without the window's token has paired.
  const [, setPaired] = useState(false);
  // Without a token no page is loaded: the pages would only be refused.
  const { feature, page: PageComponent, failure } = usePage(signedIn ? path : null);
  useEffect(() => {
    if (signedIn) startLive();
  }, [signedIn]);
  useEffect(() => {
    document.title = feature && signedIn ? `${feature.label} · Corvalith` : "Corvalith";
  }, [feature, signedIn]);
  if (!signedIn) return html`<${Pairing} onPaired=${() => setPaired(true)} />`;
  let body;
  if (!feature) {
    body = html`<${Page} title="Not in Corvalith yet">
      <p>There's no page at this address in this version of Corvalith.</p>
      <p><a href="#/home">Go to the home page</a></p>
    <//>`;
  } else if (failure) {
    body = html`<${Page} title=${feature.label}><${ErrorMessage} error=${failure} /><//>`;
  } else if (PageComponent) {
    body = html`<${PageComponent} />`;
  } else {
    body = html`<p class="page" role="status">Opening ${feature.label}…</p>`;
  }
  return html`<div class="frame">
    <a class="skip" href="#main" onClick=${(e) => {
      e.preventDefault();
      document.getElementById("page-title")?.focus();
    }}>Skip to the page</a>
    <${SideBar} path=${path} />
    <main id="main">${body}</main>
  </div>`;
}
