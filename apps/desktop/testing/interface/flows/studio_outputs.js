// Studio outputs: the program without its desktop Studio answers every output
// with where the Studio runs; the page's own checks come first and show beside
// the card that asked.
"use strict";

const NO_STUDIO = "The Studio runs in the Corvalith app on your computer. Open Corvalith there.";

module.exports = {
  async "studio outputs"(t) {
    const page = await t.open("studio-outputs");
    await t.ready(page, "studio-outputs");
    // Every refusal below is the one the flow asks for.
    for (const [route, status] of [["virtualcam", 400], ["virtualcam", 422], ["ndi", 422], ["record/chapter", 400],
      ["missing-files/search", 400], ["missing-files/search", 422]]) {
      page.watched.allow(new RegExp(`^POST /api/v1/studio/engine/${route}$`), status);
    }

    const camera = page.locator("#virtual-camera");
    await camera.getByLabel("Show only this scene or source").fill(" Main");
    await camera.getByRole("button", { name: "Start the camera" }).click();
    await camera.getByText("name: 1 to 100 letters on one line.").waitFor();
    await camera.getByLabel("Show only this scene or source").fill("");
    await camera.getByRole("button", { name: "Start the camera" }).click();
    await camera.getByText(NO_STUDIO).waitFor();

    const ndi = page.locator("#ndi-output");
    await ndi.getByRole("button", { name: "Start NDI" }).click();
    await ndi.getByText(NO_STUDIO).waitFor();

    const chapter = page.getByRole("form", { name: "Chapters" });
    await chapter.getByLabel("Chapter title").fill("x".repeat(101));
    await chapter.getByRole("button", { name: "Add a chapter here" }).click();
    await page.locator("#chapter").getByText("name: up to 100 characters, or empty for a number.").waitFor();

    const missing = page.getByRole("form", { name: "Missing files" });
    await missing.getByLabel("Folder to search").fill("media");
    await missing.getByRole("button", { name: "Search" }).click();
    await page.locator("#missing-files").getByText("folder: a whole folder path.").waitFor();
    await missing.getByLabel("Folder to search").fill("/tmp");
    await missing.getByRole("button", { name: "Search" }).click();
    await page.locator("#missing-files").getByText(NO_STUDIO).waitFor();
    await t.look(page, "studio-outputs");
  },
};
