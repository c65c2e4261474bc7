// The Scenes page's program side on a started Studio: the scene's thumbnail, a
// screenshot, one source recorded alone and a copy of a source, a group broken up, Studio Mode's swap, the
// fade to black and back, the projector buttons, the vertical picture on and off,
// and a sound channel filled and taken off its pictures.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

module.exports = {
  async "scene program and sound channels"(t) {
    // The recordings and screenshots go to a folder of the flow's own.
    const videos = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-videos-"));
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1", XDG_VIDEOS_DIR: videos });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
    const added = await api("POST", "/studio/engine/scenes/Main/items",
      { kind: "color_source", name: "Blue", settings: { color: 4294901760 } });
    t.check(added.status === 201 || added.status === 200, `a colour is added (${added.status})`);
    const grouped = await api("POST", "/studio/engine/scenes/Main/items",
      { kind: "color_source", name: "Green", settings: { color: 4278255360 } });
    const green = grouped.body?.item?.id ?? grouped.body?.id;
    t.check((await api("POST", "/studio/engine/scenes/Main/items", { group: "Pair", items: [green] })).status < 300,
      "Green is put in a group");
    t.check((await api("POST", "/studio/engine/scenes", { name: "Second" })).status === 201, "a second scene is made");

    const page = await t.open("scenes", {
      host,
      allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404],
        [/^POST \/api\/v1\/studio\/engine\/projectors$/, 422]],
    });
    // Outside the desktop window the page never places the Studio's views: it keeps the thumbnail.
    const placed = [];
    page.on("request", (r) => {
      const path = new URL(r.url()).pathname;
      if (path === "/api/v1/studio/engine/preview" || path === "/api/v1/studio/engine/preview/cursor") placed.push(r.method());
    });
    await t.ready(page, "scenes");
    await page.locator("#scene-thumbnail img[data-thumbnail='Main']").waitFor();
    t.check(await page.locator("#scene-preview").count() === 0, "no preview boxes outside the desktop window");

    const items = page.locator("#scene-items");
    // Held by its id: the copy below goes on top and its name holds "Blue" too.
    const blueId = await items.locator("li[data-item]").filter({ hasText: "Blue" }).first().getAttribute("data-item");
    const blue = items.locator(`li[data-item="${blueId}"]`);
    await blue.getByRole("button", { name: "Screenshot" }).click();
    await blue.getByText(/^Saved as .*Screenshot \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png\.$/).waitFor();
    // One source recorded alone: the file it goes to is shown while it records, and
    // the Studio's statistics list it until it stops.
    await blue.getByRole("button", { name: "Record it alone" }).click();
    const told = blue.getByText(/^Blue records to .*Blue .*\.[a-z0-9]+\.$/);
    await told.waitFor();
    const file = (await told.textContent()).replace(/^Blue records to /, "").replace(/\.$/, "");
    const listed = (await api("GET", "/studio/engine/stats")).body.source_records ?? [];
    t.check(listed.some((r) => r.name === "Blue" && r.file === file), `the recording is listed (${JSON.stringify(listed)})`);
    await blue.getByRole("button", { name: "Stop recording it" }).click();
    await blue.getByText("Blue no longer records.").waitFor();
    // A source's projector asks for that source by name; this host has no windows to open it in.
    await blue.getByRole("button", { name: "Projector", exact: true }).click();
    await blue.getByText("That part of the Studio isn't here yet.").waitFor();
    // A pick reaches the Studio; frames of every item too.
    await blue.getByRole("button", { name: "Pick in the preview" }).click();
    await blue.getByText("Picked", { exact: true }).waitFor();
    await items.getByLabel("Draw every item's frame in the preview").check();
    await blue.getByRole("button", { name: "Unpick" }).click();
    await blue.getByRole("button", { name: "Pick in the preview" }).waitFor();
    t.check(await blue.getByText("Picked", { exact: true }).count() === 0, "unpicked");
    t.check(await items.getByLabel("Draw every item's frame in the preview").isChecked(), "the frames stay asked for");
    t.check(file.startsWith(videos) && fs.statSync(file).size > 0, `the file is written (${file})`);
    t.check(((await api("GET", "/studio/engine/stats")).body.source_records ?? []).length === 0, "nothing records after the stop");

    await blue.getByRole("button", { name: "Copy as a new source" }).click();
    await blue.getByText("Copied as Blue 2.").waitFor();
    await items.getByText("Blue 2", { exact: true }).waitFor();

    await items.locator("li[data-item]").filter({ hasText: "Pair" }).getByRole("button", { name: "Ungroup" }).click();
    await items.locator("li[data-item]").filter({ hasText: "Green" }).waitFor();
    t.check(await items.locator("li[data-item]").filter({ hasText: "Pair" }).count() === 0, "the group is gone");

    // The collection's sources, each with its filters and a picture saved to a file.
    const sources = page.locator("#scene-sources");
    const blueSource = sources.locator('li[data-source="Blue"]');
    await blueSource.getByText("in Main").waitFor();
    await blueSource.getByRole("button", { name: "Filters of Blue" }).click();
    await blueSource.getByText("No filters.").waitFor();
    await blueSource.getByRole("button", { name: "Screenshot of Blue" }).click();
    const shot = blueSource.getByText(/^Saved as .*\.png\.$/);
    await shot.waitFor();
    const shotFile = (await shot.textContent()).replace(/^Saved as /, "").replace(/\.$/, "");
    t.check(shotFile.startsWith(videos) && fs.statSync(shotFile).size > 0, `the screenshot is written (${shotFile})`);

    // A kind's default settings, shown before a source of it is added.
    const addSource = page.locator("#scene-add-source");
    await addSource.getByLabel("Kind").selectOption("color_source_v3");
    await addSource.getByRole("button", { name: "The kind's defaults" }).click();
    const defaults = addSource.getByLabel("The kind's defaults");
    await defaults.getByText("4291940817").waitFor();

    // A new scene joins the list and is shown; a top layer needs a scene that exists.
    const fresh = page.locator("#scene-new");
    await fresh.getByLabel("Scene name").fill("Third");
    await fresh.getByRole("button", { name: "Add the scene" }).click();
    await fresh.getByText("Third is added.").waitFor();
    await page.locator("#scene-items-title", { hasText: "Items of Third" }).waitFor();
    t.check((await api("GET", "/studio/engine/scenes")).body.scenes.some((e) => e.name === "Third"), "the scene is made");
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/scenes$/, 409);
    page.watched.allow(/^POST \/api\/v1\/studio\/engine\/scenes$/, 422);
    await fresh.getByRole("button", { name: "Add the scene" }).click();
    await fresh.locator(".message.error").waitFor();
    t.check(await fresh.getByText("Third is added.").count() === 0, "a name in use isn't claimed added");
    const top = page.locator("#scene-top-layer");
    await top.getByLabel("Drawn over every scene").selectOption("Second");
    await top.getByRole("button", { name: "Set the top layer" }).click();
    await top.getByText("Second is drawn over every scene.").waitFor();
    await top.getByLabel("Drawn over every scene").selectOption("");
    await top.getByRole("button", { name: "Set the top layer" }).click();
    await top.getByText("No scene is drawn over the others.").waitFor();

    // The collection's privacy and sound help, saved and read back; a target out of range in the Studio's words.
    const privacy = page.locator("#scene-privacy");
    await privacy.getByLabel("Apps to hide").fill("Discord");
    await privacy.getByRole("button", { name: "Save the privacy settings" }).click();
    await privacy.getByText("The privacy settings are saved.").waitFor();
    const hidden = (await api("GET", "/studio/engine/privacy")).body;
    t.check(JSON.stringify(hidden.hide_apps) === '["Discord"]' && hidden.hide_notifications === true, `kept: ${JSON.stringify(hidden)}`);
    const care = page.locator("#scene-audio-care");
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/audio-care$/, 422);
    await care.getByLabel("Loudness target (LUFS)").fill("-50");
    await care.getByRole("button", { name: "Save the sound settings" }).click();
    await care.getByText("Loudness_lufs: -30 to -8 LUFS (-14 for most platforms).").waitFor();
    await care.getByLabel("Voices").fill("Blue");
    await care.getByLabel("Music ducked under them").fill("Green");
    await care.getByLabel("Loudness target (LUFS)").fill("-14");
    await care.getByRole("button", { name: "Save the sound settings" }).click();
    await care.getByText("The sound settings are saved.").waitFor();
    const kept = (await api("GET", "/studio/engine/audio-care")).body;
    t.check(kept.loudness_lufs === -14 && JSON.stringify(kept.ducking) === '{"depth_db":-12,"music":["Green"],"voices":["Blue"]}',
      `the sound help is kept: ${JSON.stringify(kept)}`);

    const program = page.locator("#scene-program");
    await program.getByRole("button", { name: "Turn Studio Mode on" }).click();
    await program.getByLabel("Preview").selectOption("Second");
    await program.getByRole("button", { name: "Show in the preview" }).click();
    await program.getByText("The preview shows Second.").waitFor();
    await program.getByRole("button", { name: "Swap preview and program" }).click();
    await program.getByText("The preview is on air.").waitFor();
    await program.locator("[data-program='Second']").waitFor();
    // The T-bar: let go before the middle the program stays, past it the preview goes on air.
    await program.getByLabel("Preview").selectOption("Main");
    await program.getByRole("button", { name: "Show in the preview" }).click();
    await program.getByText("The preview shows Main.").waitFor();
    await program.getByLabel("T-bar").fill("0.3");
    await program.getByText("The T-bar went back: the program stays.").waitFor();
    t.check((await api("GET", "/studio/engine/scenes")).body.current === "Second", "a T-bar let go early changes nothing");
    await program.getByLabel("T-bar").fill("0.8");
    await program.getByText("The T-bar took the preview on air.").waitFor();
    await program.locator("[data-program='Main']").waitFor();
    t.check(await program.getByLabel("T-bar").inputValue() === "0", "the bar stands at 0 again");
    await program.getByRole("button", { name: "Fade to black" }).click();
    await program.getByText("The program is black.").waitFor();
    t.check((await api("GET", "/studio/engine/scenes")).body.black === true, "the program is black");
    await program.getByRole("button", { name: "Back from black" }).click();
    await program.getByText("The program is back.").waitFor();
    await program.getByRole("button", { name: "Turn Studio Mode off" }).click();
    await program.getByText("Studio Mode is off.").waitFor();
    // This host has no windows of its own: the projector is refused in the Studio's
    // words and nothing claims it opened; closing them all still answers.
    await program.getByRole("button", { name: "Projector", exact: true }).click();
    await program.getByText("That part of the Studio isn't here yet.").waitFor();
    t.check(await program.getByText(/shows what's on air/).count() === 0, "no projector is claimed");
    await program.getByRole("button", { name: "Close the projectors", exact: true }).click();
    await program.getByText("The projectors are closed.").waitFor();
    await program.getByRole("button", { name: "Multiview", exact: true }).click();
    await program.getByText("That part of the Studio isn't here yet.").waitFor();
    t.check(await program.getByText(/shows the multiview/).count() === 0, "no multiview is claimed");

    // The vertical picture: on with a first scene named here, off with it kept, on again with it.
    const vertical = page.locator("#scene-vertical");
    await vertical.getByLabel("First vertical scene").fill("Upright");
    await vertical.getByRole("button", { name: "Turn the vertical picture on" }).click();
    await vertical.locator("[data-vertical='Upright']").waitFor();
    await vertical.getByRole("button", { name: "Turn the vertical picture off" }).click();
    await vertical.getByText("The vertical picture is off; its scenes are kept.").waitFor();
    t.check((await api("POST", "/studio/engine/vertical", { scene: "Ignored" })).status === 204, "on again");
    const upright = (await api("GET", "/studio/engine/scenes")).body.vertical;
    t.check(upright?.current === "Upright" && upright.scenes.length === 1, `its scene was kept (${JSON.stringify(upright)})`);
    t.check((await api("POST", "/studio/engine/vertical", {})).status === 400, "a body without a scene is refused");
    t.check((await api("DELETE", "/studio/engine/vertical")).status === 204, "off again");

    const sound = page.locator("#sound-channels");
    await sound.getByLabel("Channel").selectOption("3");
    await sound.getByLabel("Name").fill("Desk mic");
    await sound.getByLabel("In the vertical picture").uncheck();
    await sound.getByRole("button", { name: "Put it in the channel" }).click();
    await sound.getByText("Desk mic plays in every scene as Microphone.").waitFor();
    // The scene's sound read again lists the mic; its meter is read once, and monitoring says where it plays.
    const heardHere = page.locator("#scene-sound");
    await heardHere.getByLabel("Canvas").selectOption("vertical");
    await heardHere.getByLabel("Canvas").selectOption("main");
    await heardHere.locator('li[data-sound="Desk mic"]').waitFor();
    await heardHere.getByRole("button", { name: "Read the levels" }).click();
    await heardHere.locator('[data-level="Desk mic"]').waitFor();
    await heardHere.locator("[data-monitoring]").getByText(/^Monitoring plays on /).waitFor();
    const mic = async () => (await api("GET", "/studio/engine/scenes/Second/audio")).body.find((e) => e.name === "Desk mic");
    const heard = await mic();
    t.check(heard?.global_main === true && heard?.global_vertical === false,
      `the mic plays in the main picture only (${JSON.stringify(heard)})`);
    await t.look(page, "scenes-program");
    await sound.getByRole("button", { name: "Take off the main picture" }).click();
    await sound.getByText("Microphone is off the main picture.").waitFor();
    t.check(await mic() === undefined, "a sound on neither picture is gone");
    t.check(placed.length === 0, `the page placed no views (${placed.join(", ")})`);
  },
};
