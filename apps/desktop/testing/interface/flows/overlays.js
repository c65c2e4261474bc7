// Overlays: made with a refused size and then right, its address copied, a
// live preview in a sandboxed frame, renamed, given a new address (the old one
// stops working) and deleted.
"use strict";

module.exports = {
  async overlays(t) {
    // Made before the page opened: the saved list shows it.
    const earlier = await t.call("POST", "/overlays", { name: "Made earlier" });
    const page = await t.open("overlays");
    page.watched.allow(/^POST \/api\/v1\/overlays$/, 400);
    await t.ready(page, "overlays");
    await page.locator("#overlays .card", { hasText: "Made earlier" }).waitFor();
    await t.call("DELETE", `/overlays/${earlier.body.id}`);
    const form = page.getByRole("form", { name: "New overlay" });
    await form.getByLabel("Name").fill("Stream scene");
    await form.getByLabel("Width (pixels)").fill("1280");
    await form.getByRole("button", { name: "Make the overlay" }).click();
    await form.locator(".error", { hasText: "width and height go together" }).waitFor();
    await form.getByLabel("Height (pixels)").fill("720");
    await form.getByRole("button", { name: "Make the overlay" }).click();
    const card = page.locator("#overlays .card", { hasText: "Stream scene" });
    await card.waitFor();

    const address = card.getByLabel("Browser-source address");
    const url = await address.inputValue();
    t.check(/^http:\/\/127\.0\.0\.1:\d+\/o\/[0-9a-f]{32}\/$/.test(url), `an overlay address: ${url}`);
    await card.getByRole("button", { name: "Copy the address of Stream scene" }).click();
    await card.getByText("Copied", { exact: true }).waitFor();
    t.check((await page.evaluate(() => navigator.clipboard.readText())) === url, "the copied text is the address");

    await card.getByRole("button", { name: "Show a live preview" }).click();
    const frame = card.locator("iframe");
    await frame.waitFor();
    t.check((await frame.getAttribute("sandbox")) === "allow-scripts", "the preview runs sandboxed");
    t.check((await frame.getAttribute("src")) === url, "the preview shows the overlay page");
    await t.look(page, "overlays");

    await card.getByRole("textbox", { name: "Name" }).fill("Main scene");
    await card.getByRole("button", { name: "Rename" }).click();
    const renamed = page.locator("#overlays .card", { hasText: "Main scene" });
    await renamed.getByRole("heading", { name: "Main scene" }).waitFor();

    await renamed.getByRole("button", { name: "New address for Main scene" }).click();
    await renamed.getByRole("button", { name: "Make a new address" }).click();
    await renamed.getByText("A new address is in place").waitFor();
    const fresh = await renamed.getByLabel("Browser-source address").inputValue();
    t.check(fresh !== url, "the address changed");
    const old = await fetch(url);
    t.check(old.status === 404 && /doesn't exist anymore/.test(await old.text()), "the old address stopped working");
    t.check((await fetch(fresh)).status === 200, "the new address works");

    await renamed.getByRole("button", { name: "Delete Main scene" }).click();
    await renamed.getByRole("button", { name: "Delete", exact: true }).click();
    await renamed.waitFor({ state: "detached" });
    t.check((await fetch(fresh)).status === 404, "a deleted overlay's address stops working");
  },
};
