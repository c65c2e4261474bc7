// The show page on a program of its own: a start held back by the pre-flight
// (nothing produces a picture there), a forced start into the pre-show with its
// steps, the cut to the live scene and the end, and the markers it leaves.
"use strict";

module.exports = {
  async "show"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", { host, allow: [[/^POST \/api\/v1\/show\/start$/, 422], [/^GET \/api\/v1\/moments\/markers\/export$/, 400]] });
    await t.ready(page, "show");
    await page.getByText("No show yet.").waitFor();

    await page.getByRole("button", { name: "Start the show" }).click();
    await page.getByText(/^Not ready: /).waitFor();

    await page.getByRole("checkbox", { name: "Start anyway, without the pre-flight checklist" }).check();
    await page.getByRole("button", { name: "Start the show" }).click();
    await page.getByText("Pre-show").waitFor();
    await page.getByText("Discord post: No Discord webhook (Settings, Discord).").waitFor();
    t.check(await page.getByRole("button", { name: "Start the show" }).isDisabled(), "no second start while the show runs");
    await t.look(page, "show");

    await page.getByRole("button", { name: "Cut to live" }).click();
    await page.getByText("Live", { exact: true }).waitFor();
    const now = (await t.call("GET", "/show", undefined, host.token, host)).body;
    t.check(now.show.phase === "live", `the show is live: ${JSON.stringify(now)}`);

    await page.getByRole("button", { name: "End the show" }).click();
    await page.getByText("Ended", { exact: true }).waitFor();
    t.check(await page.getByRole("button", { name: "Start the show" }).isEnabled(), "a new show may start");

    // The show's own markers arrive on the page; one is dropped by hand and one deleted.
    const markers = page.locator("#markers");
    await markers.getByText(/Show ended/).waitFor();
    await markers.getByRole("textbox", { name: "Label" }).fill("  Boss fight  ");
    await markers.getByRole("button", { name: "Drop a marker" }).click();
    await markers.getByRole("button", { name: "Delete the marker Boss fight" }).waitFor();
    const listed = (await t.call("GET", "/moments/markers", undefined, host.token, host)).body;
    t.check(listed.map((m) => m.label).join("|") === "Live|Show ended|Boss fight", `the markers: ${JSON.stringify(listed)}`);
    await markers.getByRole("button", { name: "Delete the marker Live" }).click();
    await markers.getByRole("button", { name: "Delete the marker Live" }).waitFor({ state: "detached" });
    // Nothing was streamed, so no marker belongs to a stream: YouTube has no chapters to take.
    await markers.getByRole("button", { name: "Save as YouTube chapters" }).click();
    await markers.getByText(/^YouTube needs at least 3 chapters/).waitFor();
    await t.look(page, "show-markers");
  },
};
