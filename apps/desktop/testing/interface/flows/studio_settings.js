// The Studio page's output settings on a started Studio: a new canvas and bitrate
// saved while nothing is on the air take effect at once, and the Studio reads back
// what it now holds, the recording's own quality, size and bitrate among it; a recording running holds the new size back until it stops.
"use strict";

module.exports = {
  async "studio output settings"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);

    const page = await t.open("studio", { host });
    await t.ready(page, "studio");
    const card = page.locator("#studio-settings");
    await card.getByLabel("Canvas").selectOption("1280x720");
    await card.getByLabel("Video bitrate (kbps)").fill("4500");
    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText("Saved. Every change is in effect now.").waitFor();
    const now = (await api("GET", "/studio/engine/settings")).body;
    t.check(now.width === 1280 && now.height === 720 && now.video_kbps === 4500, "the Studio holds the new settings");
    const stats = (await api("GET", "/studio/engine/stats")).body;
    t.check(stats.canvas?.width === 1280 && stats.canvas?.height === 720,
      `the canvas is 1280x720 now (${JSON.stringify(stats.canvas)})`);

    // The recording's own quality, size and bitrate are the user's to set.
    await card.getByLabel("Recording quality").selectOption("custom");
    await card.getByLabel("Recording size").selectOption("640x360");
    await card.getByLabel("Recording bitrate (kbps)").fill("2500");
    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText("Saved. Every change is in effect now.").waitFor();
    const recorded = (await api("GET", "/studio/engine/settings")).body;
    t.check(recorded.record_quality === "custom" && recorded.record_scale?.[0] === 640 &&
      recorded.record_scale?.[1] === 360 && recorded.record_kbps === 2500,
      `the Studio holds the recording's own settings (${JSON.stringify(recorded.record_scale)} ${recorded.record_kbps})`);

    // A bitrate outside its range is refused with the rule, and nothing changes.
    const refused = await api("PUT", "/studio/engine/settings", { ...now, video_kbps: 100 });
    t.check(refused.status === 400 && refused.body.error?.message === "video_kbps: 500 to 60000.",
      `the rule is the answer (${refused.status} ${JSON.stringify(refused.body)})`);
    t.check((await api("GET", "/studio/engine/settings")).body.video_kbps === 4500, "the refused save changed nothing");

    const recording = await api("POST", "/studio/engine/record", { on: true });
    t.check(recording.status === 200, `a recording starts (${recording.status})`);
    await card.getByLabel("Video bitrate (kbps)").fill("4500");
    await card.getByLabel("Canvas").selectOption("1920x1080");
    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText(/apply once streaming, recording, replay, NDI and the virtual camera are off/).waitFor();
    t.check((await api("GET", "/studio/engine/stats")).body.canvas?.width === 1280, "the size waits for the recording");
    t.check((await api("POST", "/studio/engine/record", { on: false })).status === 200, "the recording stops");
    t.check((await api("GET", "/studio/engine/stats")).body.canvas?.width === 1920, "the size is applied after it");
    await t.look(page, "studio-settings");
  },
};
