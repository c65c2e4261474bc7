// The Scenes page on a started Studio: the scenes listed with the one on air,
// an item copied with its source and pasted into another scene, the clipboard
// emptied, the paste undone and redone, and the pasted source's settings and
// filter changed from its details.
"use strict";

module.exports = {
  async "scene clipboard and undo"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
    const added = await api("POST", "/studio/engine/scenes/Main/items",
      { kind: "color_source", name: "Blue", settings: { color: 4294901760 } });
    t.check(added.status === 201 || added.status === 200, `a colour is added (${added.status})`);
    t.check((await api("POST", "/studio/engine/scenes", { name: "Second" })).status === 201, "a second scene is made");

    const page = await t.open("scenes", { host, allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404]] });
    await t.ready(page, "scenes");
    const which = page.getByRole("form", { name: "Which scene" });
    const picker = which.getByLabel("Scene");
    t.check(await picker.inputValue() === "Main", "the scene on air is shown first");
    const clipboard = page.locator("#scene-clipboard");
    await clipboard.getByText("Nothing is copied. Copy an item or its filters below.").waitFor();

    await page.locator("#scene-items li[data-item]").filter({ hasText: "Blue" }).getByRole("button", { name: "Copy", exact: true }).click();
    await clipboard.getByText("Blue, copied from Main.").waitFor();

    await picker.selectOption("Second");
    await which.getByRole("button", { name: "Show its items" }).click();
    await page.getByRole("heading", { name: "Items of Second" }).waitFor();
    await clipboard.getByRole("button", { name: "Paste into Second" }).click();
    await clipboard.getByText("Pasted as Blue 2.").waitFor();
    await page.locator("#scene-items").getByText("Blue 2").waitFor();
    await t.look(page, "scenes-clipboard");

    const history = page.locator("#scene-history");
    await history.getByRole("button", { name: "Undo “Paste Blue”" }).click();
    await history.getByText("Undone: Paste Blue.").waitFor();
    await page.locator("#scene-items").getByText("Nothing in this scene yet.").waitFor();
    await history.getByRole("button", { name: "Redo “Paste Blue”" }).click();
    await page.locator("#scene-items").getByText("Blue 2").waitFor();

    await clipboard.getByRole("button", { name: "Empty the clipboard" }).click();
    await clipboard.getByText("Nothing is copied. Copy an item or its filters below.").waitFor();
    t.check((await api("GET", "/studio/engine/clipboard")).status === 404, "the clipboard is empty");

    // The pasted source's settings and a filter of it, changed from its details.
    t.check((await api("POST", "/studio/engine/sources/Blue%202/filters",
      { kind: "color_filter_v2", name: "Warm" })).status === 200, "a filter is added");
    const row = page.locator("#scene-items li[data-item]").filter({ hasText: "Blue 2" });
    await row.getByRole("button", { name: "Details" }).click();
    const details = row.locator("[data-details]");
    // The Studio knows the colour's kind: its settings are a form of their own
    // fields, a number held to its limits before anything is sent.
    const fields = details.getByRole("form", { name: "Change the settings of Blue 2" });
    const width = fields.getByLabel("Width");
    await width.fill("20000");
    await fields.getByRole("button", { name: "Save the settings" }).click();
    await fields.getByText("From 0 to 16384.").waitFor();
    await width.fill("640");
    await fields.getByRole("button", { name: "Save the settings" }).click();
    await fields.getByText("1 setting is changed.").waitFor();
    await details.locator('dl[aria-label="Settings of Blue 2"]').getByText("640").waitFor();
    const blue = await api("GET", "/studio/engine/sources/Blue%202/settings");
    t.check(blue.body?.width === 640 && blue.body?.height !== undefined,
      `only the width changed (${JSON.stringify(blue.body)})`);
    // A setting the form has no field for goes by its name.
    const own = details.getByRole("form", { name: "Change a setting of Blue 2" });
    await own.getByLabel("Setting").fill("height");
    await own.getByLabel("Value").fill("360");
    await own.getByRole("button", { name: "Change it" }).click();
    await details.locator('dl[aria-label="Settings of Blue 2"]').getByText("360").waitFor();

    const warm = details.locator('[data-filter="Warm"]');
    await warm.getByRole("button", { name: "Turn off Warm" }).click();
    await details.locator('[data-filter="Warm"]').getByText("Off", { exact: true }).waitFor();
    await details.locator('[data-filter="Warm"]').getByRole("button", { name: "Settings of Warm" }).click();
    const filterForm = details.getByRole("form", { name: "Change a setting of Warm" });
    await filterForm.getByLabel("Setting").fill("gamma");
    await filterForm.getByLabel("Value").fill("0.25");
    await filterForm.getByRole("button", { name: "Change it" }).click();
    await details.locator('dl[aria-label="Settings of Warm"]').getByText("0.25").waitFor();
    const after = await api("GET", "/studio/engine/sources/Blue%202/filters/Warm/settings");
    t.check(after.body?.gamma === 0.25, `the filter's setting is saved (${JSON.stringify(after.body)})`);

    await details.getByRole("button", { name: "Give this item its own filters" }).click();
    await row.getByRole("button", { name: "Use the filters of its source" }).waitFor();
    await t.look(page, "scenes-item-edits");

    // The scene shown copied with its items under a new name.
    const copy = page.getByRole("form", { name: "Copy Second" });
    await copy.getByLabel("New name").fill("Encore");
    await copy.getByRole("button", { name: "Copy the scene" }).click();
    await page.getByRole("heading", { name: "Items of Encore" }).waitFor();
    await page.locator("#scene-items").getByText("Blue 2", { exact: true }).waitFor();
    t.check(await picker.inputValue() === "Encore", "the copy is picked");

    // The Studio stopped from its page.
    const studio = await t.open("studio", { host });
    await t.ready(studio, "studio");
    const state = studio.locator("#studio-status");
    await state.getByText("Open", { exact: true }).waitFor();
    await studio.getByRole("button", { name: "Stop the Studio" }).click();
    await studio.getByRole("button", { name: "Stop", exact: true }).click();
    await state.getByText("Not started", { exact: true }).waitFor();
    t.check((await api("GET", "/studio/engine")).body.running === false, "the Studio is closed");

    // The program restarted from the same card: the host takes the ask, and the
    // page says so (this host doesn't end itself).
    await studio.getByRole("button", { name: "Restart Corvalith" }).click();
    await studio.getByRole("button", { name: "Restart", exact: true }).click();
    await studio.locator("#studio-restart").getByText("Corvalith is restarting.").waitFor();
  },
};
