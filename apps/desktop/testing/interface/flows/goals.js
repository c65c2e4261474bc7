// Goals: made, refused where the checks say so, adjusted with the progress bar
// following, edited and deleted.
"use strict";

module.exports = {
  async goals(t) {
    const page = await t.open("goals");
    page.watched.allow(/^POST \/api\/v1\/goals$/, 400);
    page.watched.allow(/^POST \/api\/v1\/goals\/[^/]+\/adjust$/, 400);
    await t.ready(page, "goals");
    const form = page.getByRole("form", { name: "New goal" });
    await form.getByLabel("Title").fill("Tip jar");
    await form.getByLabel("Counts").selectOption("tips");
    await form.getByLabel("Target").fill("50");
    await form.getByRole("button", { name: "Make the goal" }).click();
    await form.locator(".field", { has: page.getByLabel("Currency") }).locator(".error", { hasText: "A tips goal needs a currency" }).waitFor();
    // A count of its own, which the audience events of other flows don't move.
    await form.getByLabel("Counts").selectOption("custom");
    await form.getByLabel("Title").fill("Road to 50");
    await form.getByRole("button", { name: "Make the goal" }).click();

    const item = page.locator("#goals li", { hasText: "Road to 50" });
    await item.waitFor();
    const bar = item.getByRole("progressbar", { name: "Progress of Road to 50" });
    t.check((await bar.getAttribute("aria-valuenow")) === "0", "a new goal starts at 0");
    await item.getByText("0 of 50 (0%)").waitFor();

    const adjust = item.getByRole("form", { name: "Adjust Road to 50" });
    await adjust.getByLabel("Add to the progress").fill("2.5");
    await adjust.getByRole("button", { name: "Adjust" }).click();
    await adjust.locator(".error", { hasText: "This goal counts whole numbers." }).waitFor();
    await adjust.getByLabel("Add to the progress").fill("10");
    await adjust.getByRole("button", { name: "Adjust" }).click();
    await item.getByText("10 of 50 (20%)").waitFor();
    t.check((await bar.getAttribute("aria-valuenow")) === "10", "the bar follows the adjustment");
    await t.look(page, "goals");

    await item.getByRole("button", { name: "Edit Road to 50" }).click();
    const edit = page.getByRole("form", { name: "Edit Road to 50" });
    await edit.getByLabel("Title").fill("Road to 60");
    await edit.getByLabel("Target").fill("60");
    await edit.getByRole("button", { name: "Save the goal" }).click();
    const edited = page.locator("#goals li", { hasText: "Road to 60" });
    await edited.getByText("10 of 60 (17%)").waitFor();

    await edited.getByRole("button", { name: "Delete Road to 60" }).click();
    await edited.getByRole("button", { name: "Delete", exact: true }).click();
    await edited.waitFor({ state: "detached" });
  },
};
