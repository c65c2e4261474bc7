// This stream's figures: since when it is live, what came in, who came in last
// and the top tip, the viewers, and each channel's follower and paid-subscriber
// totals, read again a moment after events or a change of what is live.
import { html, useCallback, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useSoonAfter } from "../../lib/live.js";
import { Card, ErrorMessage, Pill, timeOf } from "../../lib/components.js";
import { money, platformName } from "../../lib/words.js";

const count = (n) => new Intl.NumberFormat().format(n);
const tipText = ([name, amount]) => `${name || "Someone"} · ${money(amount)}`;

const totalReasons = {
  hidden: "the platform hides it",
  needs_affiliate: "needs Affiliate or Partner",
  not_available: "the platform doesn't give it",
  reconnect: "reconnect the account to read it",
  failed: "couldn't be read",
};

function totalText(t) {
  if (!t) return "—";
  if (t.status !== "ok" || t.value === null) {
    const why = totalReasons[t.reason] ?? t.status;
    return t.value === null ? `Not shown: ${why}` : `${count(t.value)} (last known; ${why})`;
  }
  const about = t.rounded ? "about " : "";
  return `${about}${count(t.value)}${t.since_connected ? " since you connected" : ""}`;
}

function Totals({ totals }) {
  const platforms = Object.entries(totals ?? {});
  if (!platforms.length) {
    return html`<p class="muted">Follower and subscriber totals show here once a platform account is connected.</p>`;
  }
  return html`<dl class="facts">${platforms.map(([p, metrics]) => html`
    <dt>${platformName(p)} followers</dt><dd data-total=${`${p}-followers`}>${totalText(metrics.followers)}</dd>
    ${metrics.paid_subs ? html`<dt>${platformName(p)} subscribers</dt><dd>${totalText(metrics.paid_subs)}</dd>` : null}
  `)}</dl>`;
}

export function SessionCard() {
  const [stats, setStats] = useState(null);
  const [totals, setTotals] = useState(null);
  const [people, setPeople] = useState(null);
  const [failure, setFailure] = useState(null);
  const load = useCallback(() => {
    Promise.all([call("sessionStats"), call("channelTotals"), call("appStatus")]).then(([s, t, status]) => {
      setFailure(null);
      setStats(s);
      setTotals(t.totals);
      setPeople(status.session ?? null);
    }, setFailure);
  }, []);
  useEffect(load, []);
  useSoonAfter(["event", "status", "resync"], load);
  const viewers = stats ? Object.entries(stats.viewers) : [];
  const tips = stats?.tips.map((t) => money(t)).join(", ");
  return html`<${Card} title="This stream" id="session">
    <${ErrorMessage} error=${failure} />
    ${stats ? html`<dl class="facts">
      <dt>On air</dt>
      <dd>${stats.live
        ? html`<${Pill} tone="ok">Live${stats.started_at ? ` since ${timeOf(stats.started_at)}` : ""}<//>`
        : stats.started_at ? html`<${Pill}>Ended<//> <span class="muted">began ${timeOf(stats.started_at)}</span>`
          : html`<${Pill}>Not live yet<//>`}</dd>
      <dt>Follows</dt><dd data-stat="follows">${count(stats.follows)}</dd>
      <dt>Subscriptions</dt><dd data-stat="subs">${count(stats.subs)}</dd>
      <dt>Bits</dt><dd>${count(stats.bits)}</dd>
      <dt>Tips</dt><dd data-stat="tips">${tips || "None yet"}</dd>
      ${people?.latest_follower ? html`<dt>Latest follower</dt><dd data-stat="latest_follower">${people.latest_follower}</dd>` : null}
      ${people?.latest_sub ? html`<dt>Latest subscriber</dt><dd data-stat="latest_sub">${people.latest_sub}</dd>` : null}
      ${people?.latest_tip ? html`<dt>Latest tip</dt><dd data-stat="latest_tip">${tipText(people.latest_tip)}</dd>` : null}
      ${people?.top_tip ? html`<dt>Top tip</dt><dd data-stat="top_tip">${tipText(people.top_tip)}</dd>` : null}
      <dt>Chat messages</dt><dd data-stat="messages">${count(stats.messages)}</dd>
      <dt>Peak viewers</dt><dd>${count(stats.peak_viewers)}</dd>
      ${viewers.length ? html`<dt>Watching now</dt><dd>${viewers.map(([p, n]) => `${platformName(p)} ${count(n)}`).join(", ")}</dd>` : null}
    </dl>` : failure ? null : html`<p class="muted">Reading this stream's figures…</p>`}
    ${stats && !stats.live && !stats.started_at
      ? html`<p class="muted">Counted since Corvalith started; when a channel goes live the count starts again.</p>` : null}
    <h3>Channel totals</h3>
    ${totals ? html`<${Totals} totals=${totals} />` : null}
  <//>`;
}
