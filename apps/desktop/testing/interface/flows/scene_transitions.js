// Transitions on a started Studio: a named transition renamed, copied with a
// number of its own and changed, a kind's setting written, the transition into
// a scene set and read back in the list, an item's show transition set and
// undone; and an encoder's options picked on the outputs page.
"use strict";

module.exports = {
  async "scene and named transitions"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
    const added = await api("POST", "/studio/engine/scenes/Main/items", { kind: "color_source", name: "Blue", settings: {} });
    t.check(added.status === 201 || added.status === 200, `a colour is added (${added.status})`);

    const page = await t.open("scenes", {
      host,
      allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404], [/^GET \/api\/v1\/studio\/engine\/sources\/[^/]+\/options$/, 422],
        [/^POST \/api\/v1\/studio\/engine\/transitions\/[^/]+\/rename$/, 409],
        [/^PUT \/api\/v1\/studio\/engine\/transitions\/[^/]+$/, 400]],
    });
    await t.ready(page, "scenes");
    const named = page.locator("#named-transitions");
    const form = named.getByRole("form", { name: "Named transitions" });
    await named.locator('[data-transition="Fade"]').waitFor();

    await form.getByLabel("Name", { exact: true }).fill("Fade");
    await form.getByLabel("New name").fill("Cut");
    await form.getByRole("button", { name: "Rename" }).click();
    await named.getByText('There\'s already a transition called "Cut".').waitFor();
    await form.getByLabel("New name").fill("  Soft  ");
    await form.getByRole("button", { name: "Rename" }).click();
    await named.getByText("It is called Soft.").waitFor();
    await named.locator('[data-transition="Soft"]').getByText("Default").waitFor();

    await form.getByLabel("New name").fill("");
    await form.getByRole("button", { name: "Copy" }).click();
    await named.getByText("Soft 2 is a copy of Soft.").waitFor();
    await form.getByLabel("Name", { exact: true }).fill("Soft 2");
    await form.getByLabel("Kind").selectOption("wipe_transition");
    await form.getByLabel("Length (ms)").fill("20001");
    await form.getByRole("button", { name: "Change this name's kind and length" }).click();
    await named.getByText("ms: a transition lasts 0 to 20000 ms.").waitFor();
    await form.getByLabel("Length (ms)").fill("900");
    await form.getByRole("button", { name: "Change this name's kind and length" }).click();
    await named.getByText("Soft 2 is now wipe_transition, 900 ms.").waitFor();
    await named.locator('[data-transition="Soft 2"]').getByText("wipe_transition, 900 ms").waitFor();

    await form.getByRole("button", { name: "Show the kind's settings" }).click();
    const kindForm = named.getByRole("form", { name: "Change a setting of the kind" });
    await kindForm.getByLabel("Setting").fill("softness");
    await kindForm.getByLabel("Value").fill("0.4");
    await kindForm.getByRole("button", { name: "Change it" }).click();
    await named.locator('dl[aria-label="Settings of the kind"]').getByText("0.4").waitFor();
    const wipe = await api("GET", "/studio/engine/transitions/wipe_transition/settings");
    t.check(wipe.body?.softness === 0.4, `the kind's setting is saved (${JSON.stringify(wipe.body)})`);

    const into = page.locator("#scene-own-transition");
    await into.getByText("It has no transition of its own.").waitFor();
    await into.getByLabel("Kind").selectOption("slide_transition");
    await into.getByLabel("Length (ms)").fill("700");
    await into.getByRole("button", { name: "Set the scene's transition" }).click();
    await into.getByText("Its own: slide_transition, 700 ms.").waitFor();

    const row = page.locator("#scene-items li[data-item]").filter({ hasText: "Blue" });
    await row.getByRole("button", { name: "Details" }).click();
    const own = row.getByRole("form", { name: "Transitions of Blue" });
    await own.getByLabel("Kind").selectOption("cut_transition");
    await own.getByLabel("Length (ms)").fill("0");
    await own.getByRole("button", { name: "Set the item's transition" }).click();
    await own.getByText("Blue is shown with it.").waitFor();
    await t.look(page, "scenes-transitions");

    const history = page.locator("#scene-history");
    await page.getByRole("button", { name: "Show its items" }).click();
    await history.getByRole("button", { name: "Undo “Show transition of Blue”" }).click();
    await history.getByText("Undone: Show transition of Blue.").waitFor();

    const outputs = await t.open("studio-outputs", { host, allow: [[/^POST \/api\/v1\/studio\/engine\/encoders\/[^/]+\/options$/, 400]] });
    await t.ready(outputs, "studio-outputs");
    const encoder = outputs.locator("#encoder-options");
    await encoder.getByRole("textbox", { name: "Encoder" }).fill("obs x264");
    await encoder.getByRole("button", { name: "Show its options" }).click();
    await encoder.getByText("id: an encoder id from the Studio's list.").waitFor();
    await encoder.getByRole("textbox", { name: "Encoder" }).fill("obs_x264");
    await encoder.getByRole("button", { name: "Show its options" }).click();
    const preset = encoder.getByLabel("Preset");
    await preset.selectOption("slow");
    await encoder.locator("#encoder-option-fields").waitFor();
    await outputs.waitForFunction(() => document.querySelector("#encoder-options select")?.value === "slow");
    await encoder.getByRole("textbox", { name: "Encoder" }).fill("ffmpeg_nvenc");
    await encoder.getByRole("button", { name: "Show its options" }).click();
    await encoder.getByText("This encoder has no options of its own.").waitFor();
    await t.look(outputs, "studio-outputs-encoder");
  },
};
