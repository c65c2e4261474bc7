// The pre-flight checklist on the show page, on a program of its own where
// nothing produces a picture: the producer row fails with its link to the
// Studio, checking again builds the list afresh, and a server of the user's
// own that nothing answers on gets a failing row of its own.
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
    // The button is off while the list is built again: wait for it to come back.
    const ended = await page
      .waitForFunction(() => {
        const b = [...document.querySelectorAll("#preflight button")].find((e) => e.textContent === "Check again");
        return b !== undefined && !b.disabled;
      }, undefined, { timeout: 60000 })
      .then(() => true, () => false);
    t.check(ended, "the check ends");
    const answer = (await t.call("GET", "/show/preflight", undefined, host.token, host)).body;
    t.check(answer.ready === false && answer.checks[0].id === "obs", `the API says the same: ${JSON.stringify(answer)}`);

    // A server the show streams to is tested: nothing answers on its address,
    // so its row fails and leads to Go live.
    const added = await t.call("POST", "/golive/destinations",
      { name: "Preflight server", url: "rtmp://127.0.0.1:1/live", key: "preflight-key" }, host.token, host);
    t.check(added.status === 201, `the server is added: ${JSON.stringify(added.body)}`);
    await card.getByRole("button", { name: "Check again" }).click();
    const row = card.getByRole("listitem").filter({ hasText: "Preflight server" });
    await row.getByText("fail").waitFor();
    t.check((await row.getByRole("link", { name: "Go live" }).getAttribute("href")) === "#/studio/golive",
      "a destination that doesn't answer links to Go live");
    await t.look(page, "show-preflight");
  },
};
