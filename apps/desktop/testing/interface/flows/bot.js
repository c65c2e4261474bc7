// Bot: a quote added (its spaces and line breaks gone) and corrected (its line
// break kept), refusals beside their field or in the form's own words, and a
// counter that doesn't exist said to be missing rather than changed.
"use strict";

module.exports = {
  async bot(t) {
    const page = await t.open("bot");
    page.watched.allow(/^POST \/api\/v1\/quotes$/, 400);
    page.watched.allow(/^PUT \/api\/v1\/quotes\/[^/]+$/, 404);
    page.watched.allow(/^POST \/api\/v1\/counters\/[^/]+\/change$/, 404);
    await t.ready(page, "bot");

    const add = page.getByRole("form", { name: "Add a quote" });
    await add.getByRole("button", { name: "Add the quote" }).click();
    await add.locator(".field", { has: page.getByLabel("Quote", { exact: true }) })
      .locator(".error", { hasText: "text: 1 to 400 characters." }).waitFor();
    await add.getByLabel("Quote", { exact: true }).fill("  Never\ngive up  ");
    await add.getByRole("button", { name: "Add the quote" }).click();
    const added = page.locator("#quote-add [data-quote]");
    await added.waitFor();
    const text = await added.textContent();
    t.check(/“Nevergive up”/.test(text) && /added by Dashboard/.test(text), `the quote as stored: ${text}`);
    const id = await added.getAttribute("data-quote");

    const correct = page.getByRole("form", { name: "Correct a quote" });
    await correct.getByLabel("Quote number").fill(id);
    await correct.getByLabel("New text").fill("Never give up\nagain");
    await correct.getByRole("button", { name: "Save the text" }).click();
    await page.locator("#quote-edit [data-quote]", { hasText: "again" }).waitFor();
    await correct.getByLabel("Quote number").fill("0");
    await correct.getByRole("button", { name: "Save the text" }).click();
    await page.locator("#quote-edit").getByText("That quote doesn't exist.").waitFor();

    const change = page.getByRole("form", { name: "Change a counter" });
    await change.getByLabel("Counter").fill("deaths");
    await change.getByRole("button", { name: "Change it" }).click();
    await page.locator("#counter-change").getByText("That counter doesn't exist.").waitFor();
    t.check(await page.locator("#counter-change [data-counter]").count() === 0, "no change is claimed for a missing counter");
    await t.look(page, "bot");
  },
};
