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
        [/^PUT \/api\/v1\/studio\/engine\/quick-transitions$/, 422],
        [/^GET \/api\/v1\/studio\/engine\/(sources|privacy|audio-care|monitoring)$/, 422],
        [/^POST \/api\/v1\/studio\/engine\/scenes$/, 422], [/^PUT \/api\/v1\/studio\/engine\/(top-layer|privacy|audio-care)$/, 422]],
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

    // A new scene, the top layer and the collection's settings are the Studio's to keep.
    const fresh = page.locator("#scene-new");
    await fresh.getByLabel("Scene name").fill("Intro");
    await fresh.getByLabel("A scene of the vertical picture").check();
    const asked = page.waitForRequest((r) => r.method() === "POST" && r.url().endsWith("/api/v1/studio/engine/scenes"));
    await fresh.getByRole("button", { name: "Add the scene" }).click();
    t.check((await asked).postData() === JSON.stringify({ name: "Intro", vertical: true }), "the new scene is asked for as named");
    await fresh.getByText(elsewhere).waitFor();
    t.check(await fresh.getByText(/is added/).count() === 0, "no scene is claimed added without a Studio");
    const top = page.locator("#scene-top-layer");
    await top.getByRole("button", { name: "Set the top layer" }).click();
    await top.getByText(elsewhere).waitFor();
    for (const card of ["#scene-sources", "#scene-privacy", "#scene-audio-care"]) {
      await page.locator(card).getByText(elsewhere).first().waitFor();
    }
    const privacy = page.locator("#scene-privacy");
    await privacy.getByLabel("Apps to hide").fill("Discord\n\n  Slack  ");
    const hiding = page.waitForRequest((r) => r.method() === "PUT" && r.url().endsWith("/api/v1/studio/engine/privacy"));
    await privacy.getByRole("button", { name: "Save the privacy settings" }).click();
    t.check((await hiding).postData() === JSON.stringify({ hide_notifications: true, hide_apps: ["Discord", "Slack"] }),
      "the apps are sent one a line, blank lines left out");
    await privacy.getByText(elsewhere).first().waitFor();

    const rules = page.locator("#transition-rules");
    await rules.getByRole("button", { name: "Save the quick transitions" }).click();
    await rules.getByText(elsewhere).waitFor();
    await t.look(page, "scenes");
  },
};
