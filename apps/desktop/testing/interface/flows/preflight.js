// The pre-flight checklist on the show page, on a program of its own where
// nothing produces a picture: the producer row fails with its link to the
// Studio, and checking again builds the list afresh.
"use strict";

module.exports = {
  async "show preflight"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", { host });
    await t.ready(page, "show");
    const card = page.locator("#preflight");
    await card.getByText("A check fails: fix it, or start anyway.").waitFor();
    await card.getByText("Studio isn't started.").waitFor();
    const link = card.getByRole("link", { name: "Open the Studio" });
    t.check((await link.getAttribute("href")) === "#/studio/golive", "the producer row links to the Studio");
    await card.getByRole("button", { name: "Check again" }).click();
    await card.getByRole("button", { name: "Check again" }).waitFor();
    t.check(await card.getByRole("button", { name: "Check again" }).isEnabled(), "the check ends");
    const answer = (await t.call("GET", "/show/preflight", undefined, host.token, host)).body;
    t.check(answer.ready === false && answer.checks[0].id === "obs", `the API says the same: ${JSON.stringify(answer)}`);
    await t.look(page, "show-preflight");
  },
};
