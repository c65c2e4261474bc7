// Scenes: the page asks the Studio for a scene's items; a program without the
// desktop Studio says where the Studio runs, in its own words, and the page
// offers nothing it can't do.
"use strict";

module.exports = {
  async "scenes without the desktop Studio"(t) {
    const page = await t.open("scenes", { allow: [[/^GET \/api\/v1\/studio\/engine\/scenes\/Scene\/items$/, 422]] });
    await t.ready(page, "scenes");
    await page.getByRole("alert").getByText("The Studio runs in the Corvalith app on your computer. Open Corvalith there.").waitFor();
    t.check(await page.locator("#scene-add-colour").count() === 0, "no colour can be added without a Studio");
    await t.look(page, "scenes");
  },
};
