// The event list: the latest audience events, newest on top.
import { h, num } from "../dom.js";
import { eventLine, platformLabel } from "../format.js";

const DEFAULT_KINDS = ["follow", "subscription", "gift_batch", "platform_gift", "paid_message", "tip", "raid"];

export function eventsWidget(el, config) {
  el.classList.add("event-list");
  const list = h("div", { class: "event-items" });
  el.append(list);
  const kinds = Array.isArray(config.kinds) ? config.kinds : DEFAULT_KINDS;
  const max = Math.max(1, Math.min(50, num(config.max_items, 6)));

  function item(event) {
    const k = event.kind || {};
    if (!kinds.includes(k.type)) return null;
    const line = eventLine(event);
    if (!line) return null;
    return h("div", { class: "event-item kind-" + k.type, "data-platform": event.platform, title: platformLabel(event.platform) },
      h("span", { class: "event-who", text: line.who }),
      " ",
      h("span", { class: "event-what", text: line.what }));
  }

  function add(event, fresh) {
    const el = item(event);
    if (!el) return;
    if (fresh) el.classList.add("fresh");
    list.prepend(el);
    while (list.childElementCount > max) list.lastElementChild.remove();
  }

  return {
    state(state, keys) {
      if (!keys.includes("events")) return;
      list.replaceChildren();
      for (const e of Array.isArray(state.events) ? state.events : []) add(e, false);
    },
    event(e) {
      add(e, true);
    },
  };
}
