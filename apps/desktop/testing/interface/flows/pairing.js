// Pairing another browser: the PC makes a pairing link in Settings; a browser
// without the window's token opens it and gets the interface with a token of
// its own. A wrong code is refused in the API's words, and a code works once.
"use strict";

module.exports = {
  async pairing(t) {
    const pc = await t.open("settings");
    await t.ready(pc, "settings");
    const card = pc.locator("#open-in-browser");
    await card.getByRole("button", { name: "Make a pairing link" }).click();
    const link = await card.getByRole("textbox", { name: "Pairing link" }).inputValue();
    const code = await card.locator("[data-code]").textContent();
    t.check(link.endsWith(`/app/#pair=${code}`), `the link carries the code: ${link}`);
    await card.getByText(/Works once, for 1:[0-5]\d more\./).waitFor();
    await card.getByText("This link works on this computer only.", { exact: false }).waitFor();
    await t.look(pc, "settings-pairing");

    // Typed by hand, wrong.
    const other = await t.open("home", { signedIn: false, allow: [[/^GET \/api\/v1\/updates$/, 401], [/^POST \/api\/v1\/session\/pair$/, 401]] });
    await other.getByLabel("Pairing code").fill("WRONGCODE2");
    await other.getByRole("button", { name: "Pair this browser" }).click();
    await other.getByText("That code is wrong or expired.").waitFor();

    // The link, as a phone opens it.
    const phone = await t.open(link, { signedIn: false });
    const field = phone.getByLabel("Pairing code");
    t.check((await field.inputValue()) === code, "the code comes from the link");
    const cleared = await phone.waitForFunction((c) => !location.href.includes(c), code).then(() => true, () => false);
    t.check(cleared, "the code leaves the address bar");
    await t.look(phone, "pair-browser");
    await phone.getByRole("button", { name: "Pair this browser" }).click();
    await t.ready(phone, "home");
    await phone.getByText("Live updates on").waitFor();
    t.check(await phone.evaluate(() => localStorage.length === 0 && sessionStorage.length === 0 && !document.cookie),
      "the paired token is kept nowhere but the page");

    // The code is spent.
    const again = await t.call("POST", "/session/pair", { code }, "");
    t.check(again.status === 401, `a code works once (answered ${again.status})`);
  },
};
