// Scenes: the page asks the Studio for a scene's items and sets the transition;
// a program without the desktop Studio says where the Studio runs, in its own
// words, and the page offers nothing it can't do.
"use strict";

const elsewhere = "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";

module.exports = {
  async "scenes without the desktop Studio"(t) {
    const page = await t.open("scenes", {
      allow: [[/^GET \/api\/v1\/studio\/engine\/scenes\/Scene\/items$/, 422], [/^PUT \/api\/v1\/studio\/engine\/transition$/, 422],
        [/^GET \/api\/v1\/studio\/engine\/scenes$/, 422], [/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404],
        [/^POST \/api\/v1\/studio\/engine\/transitions$/, 422],
        [/^POST \/api\/v1\/studio\/engine\/transitions\/[^/]+\/(rename|duplicate)$/, 422],
        [/^PUT \/api\/v1\/studio\/engine\/quick-transitions$/, 422]],
    });
    await t.ready(page, "scenes");
    await page.getByRole("alert").getByText(elsewhere).first().waitFor();
    t.check(await page.locator("#scene-add-colour").count() === 0, "no colour can be added without a Studio");
    t.check(await page.locator("#scene-add-source").count() === 0, "no source can be added without a Studio");

    const transition = page.locator("#scene-transition");
    await transition.getByLabel("Kind").selectOption("cut_transition");
    await transition.getByRole("button", { name: "Use this transition" }).click();
    await transition.getByText(elsewhere).waitFor();
    t.check(await transition.getByText("The next switch of scenes uses it.").count() === 0,
      "no transition is claimed set without a Studio");

    const named = page.locator("#named-transitions");
    await named.getByLabel("Name", { exact: true }).fill("Quick cut");
    await named.getByRole("button", { name: "Add", exact: true }).click();
    await named.getByText(elsewhere).waitFor();
    // A rename and a copy go to the Studio too, and are never claimed done.
    await named.getByLabel("New name").fill("Soft cut");
    await named.getByRole("button", { name: "Rename" }).click();
    await named.getByText(elsewhere).waitFor();
    await named.getByRole("button", { name: "Copy" }).click();
    await named.getByText(elsewhere).waitFor();
    t.check(await named.getByText("It is called Soft cut.").count() === 0, "no rename is claimed without a Studio");

    const rules = page.locator("#transition-rules");
    await rules.getByRole("button", { name: "Save the quick transitions" }).click();
    await rules.getByText(elsewhere).waitFor();
    await t.look(page, "scenes");
  },
};
