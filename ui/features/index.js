// The interface's pages: one folder per feature, one entry here each. `path`
// is the address after "#/", `label` its name in the side bar; a page module
// exports its component as default and is loaded when first opened.
export const features = [
  { path: "home", label: "Home", load: () => import("./home/page.js") },
  { path: "alerts", label: "Alerts", load: () => import("./alerts/page.js") },
  { path: "overlays", label: "Overlays", load: () => import("./overlays/page.js") },
  { path: "goals", label: "Goals", load: () => import("./goals/page.js") },
  { path: "bot", label: "Bot", load: () => import("./bot/page.js") },
  { path: "events", label: "Event log", load: () => import("./events/page.js") },
  { path: "links", label: "My links", load: () => import("./links/page.js") },
  { path: "golive", label: "Go live", load: () => import("./golive/page.js") },
  { path: "show", label: "Show", load: () => import("./show/page.js") },
  { path: "obs", label: "OBS", load: () => import("./obs/page.js") },
  { path: "tips", label: "Tip page", load: () => import("./tips/page.js") },
  { path: "settings", label: "Settings", load: () => import("./settings/page.js") },
  { path: "api-keys", label: "API keys", load: () => import("./api-keys/page.js") },
  { path: "backups", label: "Backups", load: () => import("./backups/page.js") },
  { path: "remote-control", label: "Remote control", load: () => import("./remote-control/page.js") },
  { path: "studio-outputs", label: "Studio outputs", load: () => import("./studio-outputs/page.js") },
  { path: "studio", label: "Studio", load: () => import("./studio/page.js") },
  { path: "updates", label: "Updates", load: () => import("./updates/page.js") },
  { path: "scenes", label: "Scenes", load: () => import("./scenes/page.js") },
  { path: "designs", label: "Designs", load: () => import("./designs/page.js"), later: true },
];
