// A stream label: the text the engine made for this widget, with its text
// animation when it changes and its loop while it shows.
import { h } from "../dom.js";
import { animateText } from "../alerts/text_motion.js";

export function labelWidget(el, config, spec) {
  el.classList.add("label");
  const text = h("div", { class: "label-text" });
  el.append(text);
  let shown = null;
  return {
    state(state, keys) {
      if (!keys.includes("labels") && !keys.includes("label_trains")) return;
      const labels = state.labels && typeof state.labels === "object" ? state.labels : {};
      const value = typeof labels[spec.id] === "string" ? labels[spec.id] : "";
      const train = state.label_trains && state.label_trains[spec.id];
      el.classList.toggle("train-active", !!(train && train.active));
      if (train && train.level) el.dataset.level = String(train.level);
      if (value === shown) return;
      shown = value;
      el.hidden = !value;
      animateText(text, [{ text: value, hl: false }], { anim: config.text_anim, loop: config.text_loop, stagger: 34 });
    },
  };
}
