// The show page on a program of its own: a start held back by the pre-flight
// (nothing produces a picture there), a forced start into the pre-show with its
// steps, the cut to the live scene and the end.
"use strict";

module.exports = {
  async "show"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", { host, allow: [[/^POST \/api\/v1\/show\/start$/, 422]] });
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
  },
};
