// The stream labels as the overlays show them: the latest supporters and the
// counts of this stream, this month and all time, read again as events come in.
import { html, useCallback, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { useSoonAfter } from "../../lib/live.js";
import { Card, ErrorMessage } from "../../lib/components.js";

const groups = [
  ["Latest", [["latest_follower", "Follower"], ["latest_sub", "Subscriber"], ["latest_gifter", "Gifter"],
    ["latest_tip", "Tip"], ["latest_bits", "Bits"], ["latest_raid", "Raid"]]],
  ["This stream", [["session_follows", "Follows"], ["session_subs", "Subscriptions"], ["session_bits", "Bits"],
    ["session_tips", "Tips"], ["session_raids", "Raids"], ["top_tip_session", "Top tip"],
    ["top_supporter_session", "Top supporter"], ["hype_train", "Combo train"]]],
  ["This month", [["monthly_follows", "Follows"], ["monthly_subs", "Subscriptions"], ["monthly_bits", "Bits"],
    ["monthly_tips", "Tips"], ["monthly_raids", "Raids"], ["top_tip_monthly", "Top tip"],
    ["top_supporter_monthly", "Top supporter"]]],
  ["All time", [["alltime_follows", "Follows"], ["alltime_subs", "Subscriptions"], ["alltime_bits", "Bits"],
    ["alltime_tips", "Tips"], ["alltime_raids", "Raids"], ["top_tip_alltime", "Top tip"],
    ["top_supporter_alltime", "Top supporter"]]],
];

// Months begin where this computer's clock says.
const offset = () => -new Date().getTimezoneOffset();

export function LabelsCard() {
  const [labels, setLabels] = useState(null);
  const [failure, setFailure] = useState(null);
  const load = useCallback(() => {
    call("streamLabels", { query: { tz_offset_min: offset() } }).then((l) => {
      setFailure(null);
      setLabels(l);
    }, setFailure);
  }, []);
  useEffect(load, []);
  // A burst of events reads the labels once, a moment after it.
  useSoonAfter(["event", "resync"], load);
  const shown = labels ? groups.map(([title, items]) => [title, items.filter(([key]) => labels[key])]).filter(([, items]) => items.length) : [];
  return html`<${Card} title="Stream labels" id="labels">
    <${ErrorMessage} error=${failure} />
    ${labels && !shown.length ? html`<p class="muted">Nothing to show yet: the labels fill in as people follow, subscribe, cheer and tip.</p>` : null}
    ${shown.length ? html`<div class="label-groups">${shown.map(([title, items]) => html`<section aria-label=${title}>
      <h3>${title}</h3>
      <dl class="facts">${items.map(([key, name]) => html`<dt>${name}</dt><dd data-label=${key}>${labels[key]}</dd>`)}</dl>
    </section>`)}</div>` : null}
    <p class="muted">Add them to an overlay as label widgets to show them on stream.</p>
  <//>`;
}
