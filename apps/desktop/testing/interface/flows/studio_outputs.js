// Studio outputs: the program without its desktop Studio answers every output,
// the encode budget and an encoder's options with where the Studio runs; the
// page's own checks and the settings' limits come first and show beside the
// card or field that asked. A recording's remux is checked the same way.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const NO_STUDIO = "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";

module.exports = {
  async "studio outputs"(t) {
    // The page asks for the current budget and the camera's set-up as it opens.
    const page = await t.open("studio-outputs", { allow: [[/^GET \/api\/v1\/studio\/engine\/encode-budget$/, 422],
      [/^GET \/api\/v1\/studio\/engine\/virtualcam\/setup$/, 422]] });
    await t.ready(page, "studio-outputs");
    // Every refusal below is the one the flow asks for.
    for (const [route, status] of [["virtualcam", 400], ["virtualcam", 422], ["ndi", 422], ["record/chapter", 400],
      ["missing-files/search", 400], ["missing-files/search", 422], ["remux", 400], ["remux", 422], ["encode-budget", 400], ["encode-budget", 422],
      ["encoders/[^/]+/options", 400], ["encoders/[^/]+/options", 422]]) {
      page.watched.allow(new RegExp(`^POST /api/v1/studio/engine/${route}$`), status);
    }

    const budget = page.locator("#encode-budget");
    await budget.locator("#budget-now-error").getByText(NO_STUDIO).waitFor();
    const check = page.getByRole("form", { name: "Output settings to check" });
    await check.getByLabel("Frames per second").fill("29");
    await check.getByRole("button", { name: "Check that it fits" }).click();
    // The settings' own limits answer before any Studio is asked, beside their field.
    const fps = check.getByLabel("Frames per second");
    await budget.getByText("fps: 24, 25, 30, 48, 50, 60 or 120.").waitFor();
    t.check(await fps.getAttribute("aria-invalid") === "true", "the frame rate's refusal sits at its field");
    await check.getByLabel("Width").fill("1921");
    await fps.fill("60");
    await check.getByRole("button", { name: "Check that it fits" }).click();
    await budget.getByText("width, height: even sizes from 320x240 to 7680x4320.").waitFor();
    await check.getByLabel("Width").fill("1280");
    await check.getByLabel("Height").fill("720");
    await check.getByLabel("Encoder").selectOption("software");
    await check.getByLabel("Record while streaming").check();
    await check.getByRole("button", { name: "Check that it fits" }).click();
    await budget.locator("#budget-check-error").getByText(NO_STUDIO).waitFor();
    t.check(await budget.locator("#budget-checked").count() === 0, "no verdict is claimed without a Studio");

    // The encoder's id is checked here; a good one goes to the Studio.
    const encoder = page.locator("#encoder-options");
    await encoder.getByRole("textbox", { name: "Encoder" }).fill("x264 é");
    await encoder.getByRole("button", { name: "Show its options" }).click();
    await encoder.getByText("id: an encoder id from the Studio's list.").waitFor();
    await encoder.getByRole("textbox", { name: "Encoder" }).fill("obs_x264");
    await encoder.getByRole("button", { name: "Show its options" }).click();
    await encoder.getByText(NO_STUDIO).waitFor();
    t.check(await encoder.locator("#encoder-option-fields").count() === 0, "no options are shown without a Studio");

    const camera = page.locator("#virtual-camera");
    await camera.getByLabel("Show only this scene or source").fill(" Main");
    await camera.getByRole("button", { name: "Start the camera" }).click();
    await camera.getByText("name: 1 to 100 letters on one line.").waitFor();
    await camera.getByLabel("Show only this scene or source").fill("");
    await camera.getByRole("button", { name: "Start the camera" }).click();
    await camera.getByText(NO_STUDIO).waitFor();
    // Without a Studio the set-up can't be read, so no button offers it.
    const everyApp = page.locator("#camera-every-app");
    await everyApp.getByText(NO_STUDIO).waitFor();
    t.check(await everyApp.getByRole("button").count() === 0, "no set-up is offered without a Studio");

    const ndi = page.locator("#ndi-output");
    await ndi.getByRole("button", { name: "Start NDI" }).click();
    await ndi.getByText(NO_STUDIO).waitFor();

    const chapter = page.getByRole("form", { name: "Chapters" });
    await chapter.getByLabel("Chapter title").fill("x".repeat(101));
    await chapter.getByRole("button", { name: "Add a chapter here" }).click();
    await page.locator("#chapter").getByText("name: up to 100 characters, or empty for a number.").waitFor();

    // A recording's path is checked before the Studio is asked; a good one is sent as it was typed, trimmed.
    const remux = page.getByRole("form", { name: "Remux to MP4" });
    const recording = remux.getByLabel("Recording");
    await recording.fill("clips/stream.mkv");
    await remux.getByRole("button", { name: "Remux" }).click();
    await page.locator("#remux").getByText("file: a whole path to an MKV, FLV, TS, MOV or MP4 recording.").waitFor();
    t.check(await recording.getAttribute("aria-invalid") === "true", "the path's refusal sits at its field");
    await recording.fill(" /tmp/stream.mkv ");
    const sent = page.waitForRequest((r) => r.method() === "POST" && r.url().endsWith("/api/v1/studio/engine/remux"));
    await remux.getByRole("button", { name: "Remux" }).click();
    t.check((await sent).postData() === JSON.stringify({ file: "/tmp/stream.mkv" }), "the remux asks for the recording named");
    await page.locator("#remux").getByText(NO_STUDIO).waitFor();
    t.check(await page.locator("#remux").getByText(/^Writing/).count() === 0, "no remux is claimed without a Studio");

    const missing = page.getByRole("form", { name: "Missing files" });
    await missing.getByLabel("Folder to search").fill("media");
    await missing.getByRole("button", { name: "Search" }).click();
    await page.locator("#missing-files").getByText("folder: a whole folder path.").waitFor();
    await missing.getByLabel("Folder to search").fill("/tmp");
    await missing.getByRole("button", { name: "Search" }).click();
    await page.locator("#missing-files").getByText(NO_STUDIO).waitFor();
    await t.look(page, "studio-outputs");
  },

  // A started Studio whose image names a file that moved: the search finds it in the
  // folder it moved to, and the collection is pointed at it from the page.
  async "studio outputs relink"(t) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-moved-"));
    try {
      fs.mkdirSync(path.join(folder, "logos"));
      // Only its name and place count: the search never opens it.
      fs.writeFileSync(path.join(folder, "logos", "logo.png"), "not a picture");
      const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
      const api = (method, route, body) => t.call(method, route, body, host.token, host);
      const started = await api("POST", "/studio/engine/start", {});
      t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
      const added = await api("POST", "/studio/engine/scenes/Main/items",
        { kind: "image_source", name: "Logo", settings: { file: "/gone/away/logo.png" } });
      t.check(added.status === 201 || added.status === 200, `an image is added (${added.status})`);

      const page = await t.open("studio-outputs", { host });
      await t.ready(page, "studio-outputs");
      const missing = page.getByRole("form", { name: "Missing files" });
      // The desktop's folder dialog: closed without a choice, the field stays empty.
      t.check(await host.command("file_dialog null") === "ok", "the page host answers the dialog");
      await missing.getByRole("button", { name: "Browse…" }).click();
      await page.waitForTimeout(300);
      t.check(await missing.getByLabel("Folder to search").inputValue() === "", "a closed dialog changes nothing");
      t.check(await host.command(`file_dialog ${JSON.stringify(folder)}`) === "ok", "the page host picks the folder");
      await missing.getByRole("button", { name: "Browse…" }).click();
      await page.waitForFunction((want) =>
        document.querySelector("#missing-files input")?.value === want, folder);
      await missing.getByRole("button", { name: "Search" }).click();
      const card = page.locator("#missing-files");
      await card.locator("#missing-found").getByText(path.join(folder, "logos", "logo.png")).waitFor();
      await card.getByRole("button", { name: "Use the files found" }).click();
      await card.getByText("1 file of the collection points to its new place.").waitFor();
      const settings = await api("GET", "/studio/engine/sources/Logo/settings");
      t.check(settings.body?.file === path.join(folder, "logos", "logo.png"),
        `the image names the file found (${JSON.stringify(settings.body)})`);
      const left = await api("GET", "/studio/engine/missing-files");
      t.check(left.status === 200 && left.body.length === 0, `nothing is missing now (${JSON.stringify(left.body)})`);
      await t.look(page, "studio-outputs-relinked");
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },
};
