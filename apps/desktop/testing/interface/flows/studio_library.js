// The Studio's scene collections and profiles on the Scenes page, over a
// started desktop Studio: a new collection made and put in use (the Studio
// then shows its scenes), a rename and a taken name, the one in use kept from
// deletion, another deleted after asking, a collection exported as a file and
// imported back under a free name, and a profile made current.
"use strict";

const fs = require("node:fs");

module.exports = {
  async "scene collections and profiles"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
    t.check((await api("POST", "/studio/engine/scenes", { name: "Backstage" })).status === 201, "a scene is added");
    const sceneNames = async () => ((await api("GET", "/studio/engine/scenes")).body?.scenes ?? []).map((s) => s.name);

    // The taken name and the collection in use are refused on purpose.
    const page = await t.open("scenes", {
      host,
      allow: [
        [/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404],
        [/^POST \/api\/v1\/studio\/engine\/library\/collections\/[^/]+\/rename$/, 409],
        [/^DELETE \/api\/v1\/studio\/engine\/library\/collections\/[^/]+$/, 409],
      ],
    });
    await t.ready(page, "scenes");
    const card = page.locator("#studio-library");
    const collections = card.locator("#library-collections");
    const first = collections.locator("li[data-entry]").first();
    await first.getByText("In use").waitFor();
    const firstName = (await first.locator("strong").textContent()).trim();

    const making = collections.getByRole("form", { name: "New scene collection" });
    await making.getByLabel("New scene collection's name").fill("Evening");
    await making.getByRole("button", { name: "New, empty" }).click();
    const evening = collections.locator("li[data-entry]").filter({ hasText: "Evening" });
    await evening.waitFor();
    t.check(await evening.getByText("In use").count() === 0, "a new collection isn't in use yet");

    await evening.getByRole("button", { name: "Use Evening" }).click();
    await evening.getByText("In use").waitFor();
    t.check(!(await sceneNames()).includes("Backstage"), "the Studio shows the new collection's scenes");
    await t.look(page, "scenes-library");

    await evening.getByRole("button", { name: "Rename Evening" }).click();
    const renaming = evening.getByRole("form", { name: "New name for Evening" });
    await renaming.getByLabel("New name").fill(firstName.toLowerCase());
    await renaming.getByRole("button", { name: "Save the name" }).click();
    await evening.getByText(`There's already a scene collection called "${firstName.toLowerCase()}".`).waitFor();
    await renaming.getByLabel("New name").fill("Evening show");
    await renaming.getByRole("button", { name: "Save the name" }).click();
    const show = collections.locator("li[data-entry]").filter({ hasText: "Evening show" });
    await show.getByText("In use").waitFor();

    await show.getByRole("button", { name: "Delete Evening show" }).click();
    await show.getByRole("button", { name: "Delete", exact: true }).click();
    await show.getByText("\"Evening show\" is in use now.").waitFor();

    // Back to the first collection: its scenes come back with it.
    await first.getByRole("button", { name: `Use ${firstName}` }).click();
    await first.getByText("In use").waitFor();
    t.check((await sceneNames()).includes("Backstage"), "switching back shows the first collection's scenes");

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      first.getByRole("button", { name: `Export ${firstName}` }).click(),
    ]);
    const exported = JSON.parse(fs.readFileSync(await download.path(), "utf8"));
    t.check(Array.isArray(exported.sources) && exported.sources.some((s) => s.name === "Backstage"),
      "the exported file holds the collection's scenes");

    const importing = collections.getByRole("form", { name: "Import a scene collection file" });
    await importing.getByLabel("Scene collection file").setInputFiles({
      name: download.suggestedFilename(), mimeType: "application/json", buffer: Buffer.from(JSON.stringify(exported)),
    });
    await importing.getByLabel("Its name here").fill(firstName);
    await importing.getByRole("button", { name: "Import and use it" }).click();
    await importing.getByText(`Imported as “${firstName} 2”, now the scene collection in use.`).waitFor();
    const copy = collections.locator("li[data-entry]").filter({ hasText: `${firstName} 2` });
    await copy.getByText("In use").waitFor();

    await show.getByRole("button", { name: "Delete Evening show" }).click();
    await show.getByRole("button", { name: "Delete", exact: true }).click();
    await show.waitFor({ state: "detached" });
    const listed = (await api("GET", "/studio/engine/library/collections")).body;
    t.check(listed.list.length === 2 && !listed.list.some((e) => e.name === "Evening show"), "the deleted collection is gone");

    const profiles = card.locator("#library-profiles");
    const newProfile = profiles.getByRole("form", { name: "New profile" });
    await newProfile.getByLabel("New profile's name").fill("Loud");
    await newProfile.getByRole("button", { name: "New, as a copy of the one in use" }).click();
    const loud = profiles.locator("li[data-entry]").filter({ hasText: "Loud" });
    await loud.getByRole("button", { name: "Use Loud" }).click();
    await loud.getByText("In use").waitFor();
    await t.look(page, "scenes-library-changed");
  },
};
