// Scene collections from OBS and Streamlabs: on a program of the flow's own
// with the desktop's Studio host, over folders of collection files written
// here, the Scenes page lists both programs' collections, previews one with
// what won't come across, and imports it as a new Studio collection.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const obsShow = {
  name: "Evening Show",
  sources: [
    { id: "scene", name: "Intro", settings: {} },
    { id: "scene", name: "Talk", settings: {} },
    { id: "color_source", name: "Backdrop", settings: {} },
    { id: "made_up_plugin_source", name: "Sparkles", settings: {} },
  ],
};

const streamlabsShow = {
  nodeType: "RootNode",
  sources: { items: [{ id: "img", type: "image_source", name: "Logo", settings: {} }] },
  scenes: { items: [{ id: "s1", name: "Main", sceneItems: { items: [{ sourceId: "img" }] } }] },
};

function folders() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-collections-"));
  const obs = path.join(top, "obs");
  const streamlabs = path.join(top, "streamlabs");
  fs.mkdirSync(obs);
  fs.mkdirSync(streamlabs);
  fs.writeFileSync(path.join(obs, "evening show.json"), JSON.stringify(obsShow));
  fs.writeFileSync(path.join(obs, "broken.json"), "{ not json");
  fs.writeFileSync(path.join(streamlabs, "manifest.json"), JSON.stringify({ collections: [{ id: "sl1", name: "Stream Deck" }] }));
  fs.writeFileSync(path.join(streamlabs, "sl1.json"), JSON.stringify(streamlabsShow));
  return { obs, streamlabs };
}

module.exports = {
  async "scene collections from OBS and Streamlabs"(t) {
    const { obs, streamlabs } = folders();
    const host = await t.ownHost({
      CORVALITH_PAGE_HOST_STUDIO: "1", CORVALITH_OBS_SCENES_DIR: obs, CORVALITH_STREAMLABS_SCENES_DIR: streamlabs,
    });
    // The Studio is there but not started: the scene's items wait for its start.
    const page = await t.open("scenes", {
      host,
      allow: [[/^GET \/api\/v1\/studio\/engine\/scenes(\/Scene\/items)?$/, 409], [/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404],
        [/^GET \/api\/v1\/studio\/engine\/(privacy|audio-care|sources)$/, 409]],
    });
    await t.ready(page, "scenes");
    const card = page.locator("#collection-imports");
    await card.getByRole("button", { name: "Look on this computer" }).click();

    const fromObs = card.locator("#obs-collections");
    const row = fromObs.locator('[data-collection="evening show"]');
    await row.getByText("Evening Show").waitFor();
    await row.getByText("2 scenes, 2 sources").waitFor();
    t.check(await fromObs.locator('[data-collection="broken"]').count() === 0, "a damaged file isn't listed");
    await card.locator("#streamlabs-collections").getByText("Stream Deck").waitFor();

    await row.getByRole("button", { name: "Preview Evening Show" }).click();
    const preview = fromObs.locator('[data-preview="evening show"]');
    await preview.getByText("Scenes: Intro, Talk.").waitFor();
    await preview.getByText(/made_up_plugin_source/).first().waitFor();
    await t.look(page, "scenes-collection-preview");

    await preview.getByRole("button", { name: "Import as a new collection" }).click();
    await fromObs.getByText("Imported as “Evening Show”, now the Studio's scene collection.").waitFor();
    await fromObs.getByText(/made_up_plugin_source/).waitFor();
    t.check(fs.readFileSync(path.join(obs, "evening show.json"), "utf8") === JSON.stringify(obsShow),
      "OBS's own file is left as it was");

    // The same collection again comes in under a name of its own.
    await card.getByRole("button", { name: "Look on this computer" }).click();
    await row.getByRole("button", { name: "Preview Evening Show" }).click();
    await preview.getByRole("button", { name: "Import as a new collection" }).click();
    await fromObs.getByText(/^Imported as “Evening Show \(?2\)?”/).waitFor();

    const fromStreamlabs = card.locator("#streamlabs-collections");
    await fromStreamlabs.getByRole("button", { name: "Preview Stream Deck" }).click();
    await fromStreamlabs.locator('[data-preview="sl1"]').getByRole("button", { name: "Import as a new collection" }).click();
    await fromStreamlabs.getByText("Imported as “Stream Deck”, now the Studio's scene collection.").waitFor();
    await t.look(page, "scenes-collection-imported");
  },
};
