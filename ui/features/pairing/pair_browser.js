// A browser without the window's token: a phone, a tablet or another
// computer. It trades a pairing code made on the PC (Settings › Open in
// browser) for a token of its own, kept in this page's memory only, so the
// code from a pairing link ("#pair=CODE") is taken off the address at once.
import { html, useEffect, useState } from "../../lib/html.js";
import { call, signInWith } from "../../lib/api.js";
import { ErrorMessage, Page, TextField, useAction } from "../../lib/components.js";

function codeInAddress() {
  const m = /^#pair=([A-Za-z0-9]+)/.exec(location.hash);
  return m ? m[1] : "";
}

export function PairBrowser({ onPaired }) {
  const [code, setCode] = useState(codeInAddress);
  const [refusal, setRefusal] = useState(null);
  const pair = useAction();
  useEffect(() => {
    if (codeInAddress()) history.replaceState(null, "", `${location.pathname}${location.search}#/home`);
    // Why this browser is refused, in the API's words, for one opened without a link.
    if (!code) call("updateStatus").then(() => {}, setRefusal);
  }, []);
  const submit = async (e) => {
    e.preventDefault();
    const answer = await pair.run(() => call("pairThisBrowser", { body: { code } }));
    if (answer) {
      signInWith(answer.token);
      onPaired();
    }
  };
  return html`<main id="main" class="boot">
    <${Page} title="Pair this browser with Corvalith">
      ${refusal ? html`<${ErrorMessage} error=${refusal} />` : null}
      <p>On the computer that runs Corvalith, open Settings › Open in browser and make a pairing link. Open that
        link here, or type its code.</p>
      <form onSubmit=${submit} novalidate aria-label="Pair this browser">
        <div class="fields">
          <${TextField} label="Pairing code" value=${code} onValue=${setCode} autocomplete="off" autocapitalize="characters"
            spellcheck="false" help="Ten letters and digits; a code works once, for two minutes." />
        </div>
        <${ErrorMessage} error=${pair.error} />
        <div class="actions"><button type="submit" class="primary" disabled=${pair.busy || !code.trim()}>Pair this browser</button></div>
      </form>
      <p class="muted">This browser stays paired until the page is closed or reloaded.</p>
    <//>
  </main>`;
}
