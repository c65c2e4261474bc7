// The hosted tip page: setting it up, what was saved, and taking it down. The
// page lives on Corvalith's relay, which checks and keeps the settings; what
// it answers is what this computer keeps, so a refusal changes nothing here.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import {
  Card, ConfirmButton, CopyButton, ErrorMessage, Later, OkMessage, Page, TextField, useAction, useReady,
} from "../../lib/components.js";

const providers = [["razorpay", "Razorpay"], ["stripe", "Stripe"], ["kofi", "Ko-fi"]];

// A provider's part of the document: on when it holds anything but false or null.
const connected = (value) => value !== null && value !== undefined && value !== false;

function SavedPage({ tips, unpublish }) {
  return html`<dl class="facts">
    ${tips.display_name ? html`<dt>Name shown</dt><dd>${tips.display_name}</dd>` : null}
    ${tips.handle ? html`<dt>Handle</dt><dd>${tips.handle}</dd>` : null}
    ${tips.message ? html`<dt>Message</dt><dd>${tips.message}</dd>` : null}
    <dt>Payments through</dt>
    <dd>${providers.filter(([key]) => connected(tips[key])).map(([, name]) => name).join(", ") || "None connected"}</dd>
  </dl>
  ${tips.page_url ? html`<div class="field wide">
    <label for="tip-page-url">The tip page's address</label>
    <div class="row">
      <input id="tip-page-url" readonly value=${tips.page_url} onFocus=${(e) => e.currentTarget.select()} />
      <${CopyButton} text=${tips.page_url} what="the tip page's address" />
    </div>
    <span class="help">Put it in your stream's description or a chat command.</span>
  </div>` : null}
  <div class="actions">
    <${ConfirmButton} label="Take the tip page down" disabled=${unpublish.busy}
      question="Take the tip page down? Its address stops taking tips." yes="Take it down"
      onConfirm=${() => unpublish.run(() => call("unpublishTipPage"))} />
  </div>`;
}

// The page's own words; payments keep what the relay saved for them.
function PageForm({ tips, onSaved }) {
  const [draft, setDraft] = useState({
    handle: tips.handle ?? "", display_name: tips.display_name ?? "", message: tips.message ?? "",
  });
  const save = useAction();
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  return html`<form aria-label="Tip page settings" novalidate onSubmit=${async (e) => {
    e.preventDefault();
    const body = { ...draft };
    for (const [key] of providers) if (connected(tips[key])) body[key] = tips[key];
    const page = await save.run(() => call("saveTipPage", { body }));
    if (page) onSaved(page);
  }}>
    <div class="fields">
      <${TextField} label="Handle" value=${draft.handle} onValue=${set("handle")}
        help="The last part of the page's address." />
      <${TextField} label="Name shown" value=${draft.display_name} onValue=${set("display_name")} />
      <${TextField} label="Message" value=${draft.message} onValue=${set("message")} wide />
    </div>
    <${ErrorMessage} error=${save.error} />
    <div class="actions">
      <button type="submit" class="primary" disabled=${save.busy}>Save the tip page</button>
      ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
    </div>
  </form>`;
}

export default function Tips() {
  const [tips, setTips] = useState(null);
  const read = useAction();
  const unpublish = useAction();
  const load = () => read.run(async () => setTips(await call("readTipPage")));
  useEffect(() => {
    load();
  }, []);
  useEffect(() => {
    if (unpublish.done) load();
  }, [unpublish.done]);
  useReady("tips", tips !== null || read.error !== null);
  // Before any page is set up every member the page shows is null.
  const saved = tips && (tips.page_url || tips.handle || tips.display_name);
  return html`<${Page} title="Tip page" intro="A page of your own where viewers tip you; tips show as alerts.">
    <div class="stack">
      <${Card} title="Your tip page" id="tip-page">
        <${ErrorMessage} error=${read.error} />
        ${tips && !saved ? html`<p class="muted">You have no tip page yet.</p>` : null}
        ${saved ? html`<${SavedPage} tips=${tips} unpublish=${unpublish} />` : null}
        <${ErrorMessage} error=${unpublish.error} />
        ${unpublish.done ? html`<${OkMessage}>The tip page is down.<//>` : null}
      <//>
      ${tips ? html`<${Card} title=${saved ? "Change the tip page" : "Set up a tip page"} id="tip-setup">
        <${PageForm} key=${tips.handle ?? ""} tips=${tips} onSaved=${setTips} />
        <${Later}>Connecting a payment provider to the page comes in a later version of Corvalith.<//>
      <//>` : null}
    </div>
  <//>`;
}
