// Settings › Open in browser: a pairing link for a phone, a tablet or another
// computer. The code in it works once, for two minutes; the browser that
// opens it gets a token of its own.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CopyButton, ErrorMessage, useAction } from "../../lib/components.js";

function useSecondsLeft(until) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    if (!until) return undefined;
    setNow(Date.now());
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, [until]);
  return until ? Math.max(0, Math.ceil((until - now) / 1000)) : 0;
}

export function OpenInBrowserCard() {
  const [offer, setOffer] = useState(null);
  const make = useAction();
  const left = useSecondsLeft(offer?.expires_at);
  const newLink = async () => {
    const made = await make.run(() => call("makePairCode"));
    if (made) setOffer(made);
  };
  const running = offer && left > 0;
  return html`<${Card} title="Open in browser" id="open-in-browser">
    <p>Use Corvalith from a phone, a tablet or another computer: make a pairing link and open it there.</p>
    <div class="actions">
      <button type="button" class=${running ? "" : "primary"} disabled=${make.busy} onClick=${newLink}>
        ${offer ? "Make a new pairing link" : "Make a pairing link"}</button>
    </div>
    <${ErrorMessage} error=${make.error} />
    ${offer ? html`<div class="field wide">
      <label for="pair-link">Pairing link</label>
      <div class="row">
        <input id="pair-link" class="secret" readonly value=${offer.url} onFocus=${(e) => e.currentTarget.select()}
          aria-describedby="pair-link-help" />
        <${CopyButton} text=${offer.url} what="the pairing link" />
      </div>
      <span class="help" id="pair-link-help">Or open <span class="mono">${offer.url.split("#")[0]}</span> there and type
        the code <strong class="mono" data-code>${offer.code}</strong>.</span>
      <p>${running
        ? `Works once, for ${Math.floor(left / 60)}:${String(left % 60).padStart(2, "0")} more.`
        : "This code has run out: make a new pairing link."}</p>
      ${offer.lan.restart_needed
        ? html`<p class="message warn">Other devices can reach this link only after Corvalith restarts: it still listens
            on this computer alone.</p>`
        : !offer.lan.active
          ? html`<p class="muted">This link works on this computer only. For a phone or tablet, turn on Allow other
              devices on the network under This computer, save the settings and restart Corvalith.</p>`
          : null}
    </div>` : null}
  <//>`;
}
