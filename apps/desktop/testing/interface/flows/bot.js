// Bot: a quote added (its spaces and line breaks gone), corrected (its line
// break kept), listed and deleted; a counter made from a typed name, changed
// in the list by its frame, refused a second time beside its name, deleted;
// refusals beside their field or in the form's own words, and a counter that
// doesn't exist said to be missing rather than changed. The built-in commands:
// one switched off and one tuned, a refused win chance beside its field, and
// the program keeping what was saved.
"use strict";

module.exports = {
  async bot(t) {
    const page = await t.open("bot");
    page.watched.allow(/^POST \/api\/v1\/quotes$/, 400);
    page.watched.allow(/^PUT \/api\/v1\/quotes\/[^/]+$/, 404);
    page.watched.allow(/^POST \/api\/v1\/counters\/[^/]+\/change$/, 404);
    page.watched.allow(/^POST \/api\/v1\/counters$/, 409);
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

    // The corrected quote is in the list; deleted there, it is gone.
    const listed = page.locator(`#quote-list [data-quote="${id}"]`);
    await listed.filter({ hasText: "again" }).waitFor();
    await page.getByRole("button", { name: `Delete quote #${id}` }).click();
    await page.getByRole("group", { name: `Delete quote #${id}?` }).getByRole("button", { name: "Delete" }).click();
    await listed.waitFor({ state: "detached" });

    const make = page.getByRole("form", { name: "Make a counter" });
    await make.getByLabel("Name", { exact: true }).fill("Boss Deaths");
    await make.getByRole("button", { name: "Make the counter" }).click();
    const row = page.locator('#counter-list [data-counter="boss_deaths"]');
    await row.filter({ hasText: "!boss_deaths" }).waitFor();
    await make.getByLabel("Name", { exact: true }).fill("BOSS deaths");
    await make.getByRole("button", { name: "Make the counter" }).click();
    await make.locator(".field", { has: page.getByLabel("Name", { exact: true }) })
      .locator(".error", { hasText: 'A counter called "boss_deaths" already exists.' }).waitFor();
    await change.getByLabel("Counter").fill("boss_deaths");
    await change.getByLabel("Amount").fill("3");
    await change.getByRole("button", { name: "Change it" }).click();
    await row.filter({ hasText: "is 3" }).waitFor();
    await page.getByRole("button", { name: "Delete boss_deaths" }).click();
    await page.getByRole("group", { name: "Delete the counter boss_deaths?" }).getByRole("button", { name: "Delete" }).click();
    await row.waitFor({ state: "detached" });
    await t.look(page, "bot");
  },

  async "bot modules"(t) {
    const host = await t.ownHost({});
    const page = await t.open("bot", { host, allow: [[/^PUT \/api\/v1\/modules$/, 400]] });
    await t.ready(page, "bot");
    const form = page.getByRole("form", { name: "Built-in commands" });
    await form.getByRole("checkbox", { name: "Dice (!dice)" }).waitFor();
    await form.getByRole("checkbox", { name: "Dice (!dice)" }).uncheck();
    await form.getByLabel("Roulette win chance (%)").fill("100");
    await form.getByRole("button", { name: "Save the commands" }).click();
    await form.locator(".field", { has: page.getByLabel("Roulette win chance (%)") })
      .locator(".error", { hasText: "roulette.win_percent: between 1 and 99." }).waitFor();
    let saved = (await t.call("GET", "/modules", undefined, host.token, host)).body;
    t.check(saved.dice.enabled === true, `a refused save changes nothing: ${JSON.stringify(saved)}`);

    await form.getByLabel("Roulette win chance (%)").fill("30");
    await form.getByLabel("Shout-out message").fill("Go follow {target}!");
    await form.getByRole("button", { name: "Save the commands" }).click();
    await form.getByText("Saved.").waitFor();
    saved = (await t.call("GET", "/modules", undefined, host.token, host)).body;
    t.check(saved.dice.enabled === false && saved.roulette.win_percent === 30 && saved.roulette.min_bet === 10 &&
      saved.shoutout.template === "Go follow {target}!", `the commands as saved: ${JSON.stringify(saved)}`);
    await t.look(page, "bot-modules");
  },
};
