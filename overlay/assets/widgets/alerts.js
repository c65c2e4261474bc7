// The alert box: where the page's alert player draws each alert whose rule
// this box shows (all of them without a rule list).
export function alertsWidget(el, config) {
  el.classList.add("alert-box");
  const rules = Array.isArray(config.rule_ids) ? config.rule_ids.filter((r) => typeof r === "string") : null;
  return {
    box: el,
    shows(alert) {
      return !rules || rules.includes(alert.rule_id);
    },
  };
}
