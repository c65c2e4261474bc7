// Designs and their looks come with their routes; until then the page says so.
import { html } from "../../lib/html.js";
import { Card, Later, Page, useReady } from "../../lib/components.js";

export default function Designs() {
  useReady("designs", true);
  return html`<${Page} title="Designs">
    <${Card}>
      <${Later}>Choosing, editing and sharing alert designs and their looks come in a later version of Corvalith.
        Your overlays already show alerts in the built-in look.<//>
    <//>
  <//>`;
}
