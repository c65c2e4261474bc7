// The Studio page: its state, recording and the replay buffer with its clip
// save, the picture views' pause, the be-right-back break, the VST plug-ins, the
// output settings, the vertical picture's follow state, and the log (its lines,
// and its file shown in the file manager).
// The page host runs without the desktop Studio, so every control says where
// the Studio runs instead of pretending to switch anything.
"use strict";

const elsewhere = "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";

module.exports = {
  async "studio"(t) {
    // The output settings and the follow state are read as the page opens.
    const page = await t.open("studio", { allow: [[/^GET \/api\/v1\/studio\/engine\/(settings|vertical\/follow)$/, 422]] });
    page.watched.allow(/^(POST \/api\/v1\/studio\/engine\/(start|record|replay)|GET \/api\/v1\/studio\/engine\/log|POST \/api\/v1\/studio\/engine\/log\/show|PUT \/api\/v1\/studio\/engine\/preview\/pause|POST \/api\/v1\/obs\/brb|GET \/api\/v1\/studio\/engine\/vst\/plugins)$/, 422);
    page.watched.allow(/^POST \/api\/v1\/obs\/replay\/save$/, 409);
    await t.ready(page, "studio");
    const status = page.locator("#studio-status");
    await status.getByText("Not on this computer", { exact: true }).waitFor();
    await status.getByText(elsewhere).waitFor();
    await page.getByRole("button", { name: "Start the Studio" }).click();
    await page.locator("#studio-start").getByText(elsewhere).waitFor();

    await page.locator("#recording-switch").getByRole("button", { name: "Start recording" }).click();
    await page.locator("#recording-switch").getByText(elsewhere).waitFor();
    await page.locator("#replay-switch").getByRole("button", { name: "Stop the replay buffer" }).click();
    await page.locator("#replay-switch").getByText(elsewhere).waitFor();
    t.check(await page.locator("#studio-recording").getByText("The Studio took it.").count() === 0,
      "no switch claims success without a Studio");

    // Neither the Studio nor an OBS makes the program here: no clip, and no marker claims one.
    const clip = page.locator("#clip-save");
    await clip.getByRole("textbox", { name: "Clip label" }).fill("Great save");
    await clip.getByRole("button", { name: "Save a clip" }).click();
    await clip.getByText("Studio isn't started.").waitFor();
    t.check(await clip.getByText(/^Saved/).count() === 0, "no clip is claimed without a producer");

    const views = page.locator("#preview-pause");
    await views.getByRole("button", { name: "Pause the picture views" }).click();
    await views.getByText(elsewhere).waitFor();
    t.check(await views.getByText("Paused", { exact: true }).count() === 0, "no pause is claimed without a Studio");

    // No break without a BRB scene picked in the Scenes settings.
    const brb = page.locator("#brb-switch");
    await brb.getByRole("button", { name: "Start the break" }).click();
    await brb.getByText("No BRB scene is picked.").waitFor();

    await page.getByRole("button", { name: "Look for plug-ins" }).click();
    await page.locator("#studio-vst").getByText(elsewhere).waitFor();

    await page.locator("#studio-settings").getByText(elsewhere).waitFor();
    await page.locator("#studio-vertical-follow").getByText(elsewhere).waitFor();
    t.check(await page.locator("#studio-vertical-follow").getByText("Off", { exact: true }).count() === 0,
      "no follow state is claimed without a Studio");

    await page.getByRole("button", { name: "Show the newest lines" }).click();
    await page.locator("#studio-log").getByText(elsewhere).waitFor();
    await page.getByRole("button", { name: "Show the log file in its folder" }).click();
    await page.locator("#studio-log").getByText(elsewhere).nth(1).waitFor();
    t.check(await page.locator("#studio-log").getByText("The file manager shows the log file.").count() === 0,
      "no folder is claimed shown without a Studio");
    await t.look(page, "studio");
  },
};
