// Live counts: the viewers on every platform together, and the counter of
// follower and paid-subscriber totals with an optional goal.
import { h, num } from "../dom.js";
import { compactNumber, platformLabel } from "../format.js";

export function viewersWidget(el) {
  el.classList.add("viewers");
  const value = h("span", { class: "count-value", text: "0" });
  el.append(h("span", { class: "count-icon", text: "●" }), value);
  return {
    state(state, keys) {
      if (!keys.includes("viewers")) return;
      const v = state.viewers && typeof state.viewers === "object" ? state.viewers : {};
      const total = Object.values(v).reduce((a, n) => a + (typeof n === "number" ? n : 0), 0);
      value.textContent = compactNumber(total);
    },
  };
}

const PRESET_METRICS = { followers: ["followers"], paid_subs: ["paid_subs"] };
const METRIC_LABELS = { followers: "Followers", paid_subs: "Subscribers" };

export function counterWidget(el, config) {
  const look = ["big_number", "compact_pill", "flip", "per_platform"].includes(config.look) ? config.look : "big_number";
  el.classList.add("counter", "look-" + look, "motion-" + (config.motion || "roll"));
  const metrics = Array.isArray(config.metrics) && config.metrics.length ? config.metrics
    : PRESET_METRICS[config.preset] || ["followers"];
  const platforms = Array.isArray(config.platforms) && config.platforms.length ? config.platforms : null;
  const label = h("div", { class: "counter-label", text: typeof config.label === "string" && config.label ? config.label : metrics.map((m) => METRIC_LABELS[m] || m).join(" + ") });
  const value = h("div", { class: "counter-value", text: "0" });
  const parts = h("div", { class: "counter-parts" });
  const goal = num(config.goal);
  const fill = h("div", { class: "goal-fill" });
  el.append(label, value);
  if (look === "per_platform") el.append(parts);
  if (goal) el.append(h("div", { class: "goal-track" }, fill));
  let last = null;
  return {
    state(state, keys) {
      if (!keys.includes("channel_totals")) return;
      const totals = state.channel_totals && typeof state.channel_totals === "object" ? state.channel_totals : {};
      let sum = 0;
      parts.replaceChildren();
      for (const [platform, byMetric] of Object.entries(totals)) {
        if (platforms && !platforms.includes(platform)) continue;
        let own = 0;
        for (const m of metrics) {
          const t = byMetric && byMetric[m];
          if (t && typeof t.value === "number") own += t.value;
        }
        sum += own;
        parts.append(h("div", { class: "counter-part", "data-platform": platform }, h("span", { text: platformLabel(platform) }), " ", h("b", { text: compactNumber(own) })));
      }
      value.textContent = compactNumber(sum);
      if (goal) fill.style.width = `${Math.min(100, (sum / goal) * 100).toFixed(2)}%`;
      if (last !== null && last !== sum && config.motion !== "none") {
        value.classList.remove("bump");
        void value.offsetWidth;
        value.classList.add("bump");
      }
      last = sum;
    },
  };
}
