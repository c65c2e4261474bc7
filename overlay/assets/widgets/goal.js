// A goal bar: the goal's title, how far it is and its target.
import { h } from "../dom.js";
import { compactNumber, money } from "../format.js";

function amount(goal, value) {
  if (goal.kind === "tips" && goal.currency) {
    let digits = 2;
    try {
      digits = new Intl.NumberFormat("en", { style: "currency", currency: goal.currency }).resolvedOptions().maximumFractionDigits;
    } catch (_) { /* an unknown code keeps two */ }
    return money({ minor: Math.round(value * 10 ** digits), currency: goal.currency });
  }
  return compactNumber(value);
}

export function goalWidget(el, config) {
  el.classList.add("goal");
  const title = h("div", { class: "goal-title" });
  const fill = h("div", { class: "goal-fill" });
  const figures = h("div", { class: "goal-figures" });
  el.append(title, h("div", { class: "goal-track" }, fill), figures);
  el.hidden = true;
  const wanted = typeof config.goal_id === "string" ? config.goal_id : "";

  return {
    state(state, keys) {
      if (!keys.includes("goals")) return;
      const goals = Array.isArray(state.goals) ? state.goals : [];
      const goal = wanted ? goals.find((g) => g && g.id === wanted) : goals[0];
      el.hidden = !goal;
      if (!goal) return;
      const target = Number(goal.target) || 0;
      const current = Number(goal.current) || 0;
      const share = target > 0 ? Math.max(0, Math.min(1, current / target)) : 0;
      title.textContent = goal.title || "";
      fill.style.width = `${(share * 100).toFixed(2)}%`;
      el.classList.toggle("reached", target > 0 && current >= target);
      figures.textContent = `${amount(goal, current)} / ${amount(goal, target)} · ${Math.floor(share * 100)}%`;
      el.dataset.current = String(current);
    },
  };
}
