// Remote control: the obs-websocket server switched on from its page, on a
// port of its own; the password shown once; a new password; switched off.
"use strict";

const net = require("node:net");

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

module.exports = {
  async "remote control"(t) {
    const page = await t.open("remote-control");
    await t.ready(page, "remote-control");
    await page.locator("#remote-server").getByText("Off", { exact: true }).waitFor();
    const port = await freePort();
    const reach = page.getByRole("form", { name: "How tools reach it" });
    await reach.getByLabel("Port").fill(String(port));
    await reach.getByRole("button", { name: "Save and restart the server" }).click();
    await reach.getByText("Saved.").waitFor();

    await page.getByRole("button", { name: "Switch on" }).click();
    await page.locator("#remote-server").getByText(`Listening on port ${port}`).waitFor();
    // The first switch-on makes a password; a program that has one keeps it
    // until a new one is asked for.
    const newPassword = async () => {
      const before = await page.locator("#remote-password code").count() ? await page.locator("#remote-password code").innerText() : "";
      await page.getByRole("button", { name: "Make a new password" }).click();
      await page.getByRole("group", { name: "Sign every tool out and make a new password?" })
        .getByRole("button", { name: "Make a new password" }).click();
      await page.waitForFunction((old) => {
        const now = document.querySelector("#remote-password code")?.textContent;
        return now && now !== old;
      }, before);
      return page.locator("#remote-password code").innerText();
    };
    const first = await newPassword();
    t.check(/^[A-HJ-NP-Za-km-z2-9]{24}$/.test(first), `a password's text: ${first}`);
    await t.look(page, "remote-control-on");
    const second = await newPassword();
    t.check(second !== first, "a new password differs from the last");

    await page.getByRole("button", { name: "Switch off" }).click();
    await page.locator("#remote-server").getByText("Off", { exact: true }).waitFor();
    await t.look(page, "remote-control");
  },
};
