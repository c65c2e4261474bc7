// The alerts page: rules, the test alert and the queue.
import { html } from "../../lib/html.js";
import { Page, useReady } from "../../lib/components.js";
import { RulesCard } from "./rules.js";
import { TestAlertCard } from "./test_alert.js";
import { QueueCard } from "./queue.js";

export default function Alerts() {
  useReady("alerts", true);
  return html`<${Page} title="Alerts" intro="What shows on your overlays when someone follows, subscribes, tips or raids.">
    <div class="stack">
      <${RulesCard} />
      <div class="grid">
        <${TestAlertCard} />
        <${QueueCard} />
      </div>
    </div>
  <//>`;
}
