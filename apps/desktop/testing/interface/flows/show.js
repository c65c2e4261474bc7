// The show page on a program of its own: a start held back by the pre-flight
// (nothing produces a picture there), a forced start into the pre-show with its
// steps, the cut to the live scene and the end, and the markers it leaves.
// The stream info card with no platform connected (a preset saved and refused
// a second time, the apply and the search said to need a platform) and the
// show settings, refused beside their field and then saved with that preset; the
// moments lane as chatters come, and the moments settings, refused beside their
// field and saved.
"use strict";

module.exports = {
  async "show"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", { host, allow: [[/^POST \/api\/v1\/show\/start$/, 422], [/^GET \/api\/v1\/moments\/markers\/export$/, 400]] });
    await t.ready(page, "show");
    await page.getByText("No show yet.").waitFor();

    await page.getByRole("button", { name: "Start the show" }).click();
    await page.getByText(/^Not ready: /).waitFor();

    await page.getByRole("checkbox", { name: "Start anyway, without the pre-flight checklist" }).check();
    await page.getByRole("button", { name: "Start the show" }).click();
    await page.getByText("Pre-show").waitFor();
    await page.getByText("Discord post: No Discord webhook (Settings, Discord).").waitFor();
    t.check(await page.getByRole("button", { name: "Start the show" }).isDisabled(), "no second start while the show runs");
    await t.look(page, "show");

    await page.getByRole("button", { name: "Cut to live" }).click();
    await page.getByText("Live", { exact: true }).waitFor();
    const now = (await t.call("GET", "/show", undefined, host.token, host)).body;
    t.check(now.show.phase === "live", `the show is live: ${JSON.stringify(now)}`);

    await page.getByRole("button", { name: "End the show" }).click();
    await page.getByText("Ended", { exact: true }).waitFor();
    t.check(await page.getByRole("button", { name: "Start the show" }).isEnabled(), "a new show may start");

    // The show's own markers arrive on the page; one is dropped by hand and one deleted.
    const markers = page.locator("#markers");
    await markers.getByText(/Show ended/).waitFor();
    await markers.getByRole("textbox", { name: "Label" }).fill("  Boss fight  ");
    await markers.getByRole("button", { name: "Drop a marker" }).click();
    await markers.getByRole("button", { name: "Delete the marker Boss fight" }).waitFor();
    const listed = (await t.call("GET", "/moments/markers", undefined, host.token, host)).body;
    t.check(listed.map((m) => m.label).join("|") === "Live|Show ended|Boss fight", `the markers: ${JSON.stringify(listed)}`);
    await markers.getByRole("button", { name: "Delete the marker Live" }).click();
    await markers.getByRole("button", { name: "Delete the marker Live" }).waitFor({ state: "detached" });
    // Nothing was streamed, so no marker belongs to a stream: YouTube has no chapters to take.
    await markers.getByRole("button", { name: "Save as YouTube chapters" }).click();
    await markers.getByText(/^YouTube needs at least 3 chapters/).waitFor();
    await t.look(page, "show-markers");
  },

  async "show settings"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", {
      host,
      allow: [[/^POST \/api\/v1\/stream-info\/apply$/, 422], [/^POST \/api\/v1\/stream-info\/presets$/, 409],
        [/^GET \/api\/v1\/stream-info\/categories$/, 422], [/^PUT \/api\/v1\/show\/config$/, 400]],
    });
    await t.ready(page, "show");
    const card = page.locator("#stream-info");
    await card.getByText("Connect Twitch in Settings, Accounts.").waitFor();
    const form = card.getByRole("form", { name: "Stream info" });
    await form.getByLabel("Title", { exact: true }).fill("Late night build");
    await card.getByLabel("Preset name").fill("Evening");
    await card.getByRole("button", { name: "Save as a preset" }).click();
    await card.getByRole("list", { name: "Presets" }).getByText("Evening").waitFor();
    await card.getByLabel("Preset name").fill("evening ");
    await card.getByRole("button", { name: "Save as a preset" }).click();
    await card.locator(".field", { has: page.getByLabel("Preset name") })
      .locator(".error", { hasText: 'A preset called "evening" already exists.' }).waitFor();
    // The fields saved into the preset under its own name.
    await card.getByLabel("Preset name").fill("");
    await form.getByLabel("Title", { exact: true }).fill("Later night build");
    await card.getByRole("button", { name: "Save the fields into it: the preset Evening" }).click();
    await card.getByText("Changed the preset Evening.").waitFor();
    const kept = (await t.call("GET", "/stream-info", undefined, host.token, host)).body.presets;
    t.check(kept.length === 1 && kept[0].name === "Evening" && kept[0].info.title === "Later night build",
      `the preset holds the new title: ${JSON.stringify(kept)}`);
    await form.getByRole("button", { name: "Put it on the platforms" }).click();
    await card.getByText("No platform is connected, so there's nowhere to send this.").waitFor();
    await form.getByLabel("Category", { exact: true }).fill("chatting");
    await form.getByRole("button", { name: "Search categories" }).click();
    await card.getByText("Twitch isn't connected").waitFor();
    await t.look(page, "show-stream-info");

    const settings = page.getByRole("form", { name: "Show settings" });
    await settings.getByLabel("Countdown (seconds)").fill("5");
    await settings.getByRole("button", { name: "Save the show settings" }).click();
    await settings.locator(".field", { has: page.getByLabel("Countdown (seconds)") })
      .locator(".error", { hasText: "countdown_s: 10 seconds to 1 hour, or 0 for no countdown." }).waitFor();
    await settings.getByLabel("Countdown (seconds)").fill("30");
    await settings.getByLabel("Live scene", { exact: true }).fill("Live");
    await settings.getByLabel("Stream info at the start").selectOption({ label: "Evening" });
    await settings.getByRole("button", { name: "Save the show settings" }).click();
    await settings.getByText("Saved.").waitFor();
    const info = (await t.call("GET", "/stream-info", undefined, host.token, host)).body;
    const config = (await t.call("GET", "/show/config", undefined, host.token, host)).body;
    t.check(config.countdown_s === 30 && config.live_scene === "Live" && config.preset_id === info.presets[0].id &&
      config.starting_scene === null, `the show settings as saved: ${JSON.stringify(config)}`);
    await t.look(page, "show-settings");

    await card.getByRole("button", { name: "Delete the preset Evening" }).click();
    await card.getByRole("group", { name: "Delete the preset Evening?" }).getByRole("button", { name: "Delete" }).click();
    await card.getByRole("list", { name: "Presets" }).waitFor({ state: "detached" });
    await settings.getByRole("option", { name: "A deleted preset" }).waitFor({ state: "attached" });
  },

  // The moments settings beside the markers: a value past its rule refused beside
  // its field, then the changed members saved and read back as the page opens again.
  async "moments settings"(t) {
    const host = await t.ownHost({});
    const page = await t.open("show", { host, allow: [[/^PUT \/api\/v1\/moments\/config$/, 400]] });
    await t.ready(page, "show");
    // The moments lane: first-time chatters pinned as they chat, one dismissed
    // on its own, then the rest at once.
    const lane = page.locator("#moments-lane");
    await lane.getByText("No moments pinned.", { exact: false }).waitFor();
    t.check((await host.command("events 5")).startsWith("ok"), "the page host pushes the events");
    const first = lane.locator("li", { hasText: "Viewer 0 is chatting for the first time" });
    await first.waitFor();
    await lane.locator("li", { hasText: "Viewer 4 is chatting for the first time" }).waitFor();
    await first.getByRole("button", { name: "Dismiss the moment Viewer 0 is chatting for the first time" }).click();
    await first.waitFor({ state: "detached" });
    const left = (await t.call("GET", "/moments/lane", undefined, host.token, host)).body;
    t.check(left.length === 1 && left[0].kind === "first_chatter", `one moment is left: ${JSON.stringify(left)}`);
    await lane.getByRole("button", { name: "Dismiss all" }).click();
    await lane.getByText("No moments pinned.", { exact: false }).waitFor();

    const form = page.locator("#moments-settings").getByRole("form", { name: "Moments settings" });
    const volume = form.getByLabel("Sound volume");
    await form.getByLabel("Sound volume").waitFor();
    t.check(await volume.inputValue() === "70", "the settings in force are shown");
    await volume.fill("150");
    await form.getByRole("button", { name: "Save the moments settings" }).click();
    await form.locator(".field", { has: page.getByLabel("Sound volume") }).locator(".error", { hasText: "volume: 0 to 100." }).waitFor();
    await volume.fill("50");
    await form.getByLabel("Sound", { exact: true }).selectOption("coin");
    await form.getByLabel("Drop a marker at each moment").uncheck();
    await form.getByRole("button", { name: "Save the moments settings" }).click();
    await page.locator("#moments-settings").getByText("The moments settings are saved.").waitFor();
    const now = (await t.call("GET", "/moments/config", undefined, host.token, host)).body;
    t.check(now.volume === 50 && now.sound === "coin" && now.markers === false && now.spike_min === 15,
      `only the changed members changed: ${JSON.stringify(now)}`);
    await t.look(page, "show-moments");
    await page.reload();
    await t.ready(page, "show");
    await form.getByLabel("Sound volume").waitFor();
    t.check(await form.getByLabel("Sound volume").inputValue() === "50", "the saved volume is shown again");
  },
};
