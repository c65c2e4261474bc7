// First start: the home page offers set-up on a program of the flow's own (the
// other flows' overlays would count as set up). A refused name shows beside
// its field; then the first overlay is made in the look chosen, its address
// shown to copy, and set-up stays done after a reload.
"use strict";

module.exports = {
  async "first run"(t) {
    const host = await t.ownHost();
    const page = await t.open("home", { host });
    page.watched.allow(/^POST \/api\/v1\/overlays$/, 409);
    await t.ready(page, "home");
    const setup = page.locator("#setup");
    await setup.getByRole("heading", { name: "Set up Corvalith" }).waitFor();
    await setup.getByLabel("Sticker").waitFor();
    await t.look(page, "home-first-run");

    const name = page.getByLabel("Overlay name");
    await name.fill("");
    await setup.getByRole("button", { name: "Make my first overlay" }).click();
    await setup.locator(".field", { has: name }).locator(".error", { hasText: "the name can't be empty" }).waitFor();
    t.check((await t.call("GET", "/overlays", undefined, host.token, host)).body.length === 0, "a refused overlay isn't made");

    await name.fill("Stream");
    await setup.getByLabel("Arcade").check();
    await setup.getByRole("button", { name: "Make my first overlay" }).click();
    await page.getByText("Set-up is done.").waitFor();
    const shown = await page.getByRole("textbox", { name: "Browser-source address of Stream" }).inputValue();
    const overlays = (await t.call("GET", "/overlays", undefined, host.token, host)).body;
    t.check(overlays.length === 1 && overlays[0].name === "Stream", "one overlay named Stream is made");
    t.check(overlays[0].url === shown, "the address shown is the overlay's");
    const looks = overlays[0].widgets.filter((w) => w.config && "theme" in w.config).map((w) => w.config.theme);
    t.check(looks.length > 0 && looks.every((l) => l === "arcade"), `every widget has the look chosen: ${looks}`);
    const status = (await t.call("GET", "/status", undefined, host.token, host)).body;
    t.check(status.setup_done === true, "set-up is done");
    await t.look(page, "home-first-overlay");

    await setup.getByRole("button", { name: "Close" }).click();
    t.check((await page.locator("#setup").count()) === 0, "the set-up card closes");
    await page.reload();
    await t.ready(page, "home");
    t.check((await page.locator("#setup").count()) === 0, "set-up stays done after a reload");
  },
};
