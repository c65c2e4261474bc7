// A custom alert's own HTML and CSS, drawn inside the locked-down sandbox
// page: the frame gets the markup, fields and values once it says it is
// ready, and says when it has drawn them. Its scripts never run, and it can
// reach nothing: neither the overlay's socket nor the program's API.
import { h } from "../dom.js";

const WAIT_MS = 3000;

export function customAlertFrame(alert) {
  const frame = h("iframe", {
    class: "custom-alert",
    sandbox: "allow-scripts",
    referrerpolicy: "no-referrer",
    title: "alert",
    // The overlay page is sandboxed: it has no origin of its own to name.
    src: "/alert-sandbox?origin=null",
  });
  const ready = new Promise((resolve) => {
    let timer = null;
    const done = (ok) => {
      window.removeEventListener("message", onMessage);
      clearTimeout(timer);
      resolve(ok);
    };
    const onMessage = (e) => {
      if (e.source !== frame.contentWindow || !e.data || typeof e.data !== "object") return;
      if (e.data.type === "corva-custom-alert-ready") {
        const c = alert.custom;
        frame.contentWindow.postMessage({
          type: "corva-custom-alert",
          payload: { alert_id: alert.alert_id, html: c.html || "", css: c.css || "", vars: c.vars || {}, fields: c.fields || {} },
        }, "*");
      } else if (e.data.type === "corva-custom-alert-rendered") {
        done(true);
      }
    };
    window.addEventListener("message", onMessage);
    timer = setTimeout(() => done(false), WAIT_MS);
  });
  return { el: frame, ready };
}
