// The Scenes page adds a source of a kind the Studio offers: a colour with the
// kind's own fields held to their limits; a display capture
// shows this computer's displays (an Xvfb of the flow's own, one screen), a
// still of the one picked, and keeps it; a window capture lists the titled windows, or says
// there are none.
"use strict";

const { spawn } = require("node:child_process");

// An X server of the flow's own; resolves with it and its display name. The
// program opens and closes a connection for each list and still: -noreset keeps
// the server from resetting between them, when a connection would fail.
function startXvfb(size) {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let number = "";
    x.stdio[3].on("data", (d) => {
      number += d;
      if (number.includes("\n")) resolve({ x, display: `:${number.trim()}` });
    });
    x.once("exit", () => reject(new Error("Xvfb didn't start")));
  });
}

module.exports = {
  async "scene sources"(t) {
    const { x, display } = await startXvfb("1024x768x24");
    try {
      const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1", DISPLAY: display });
      const api = (method, route, body) => t.call(method, route, body, host.token, host);
      const started = await api("POST", "/studio/engine/start", {});
      t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
      const page = await t.open("scenes", { host, allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404]] });
      await t.ready(page, "scenes");

      const add = page.locator("#scene-add-source");
      const kind = add.getByLabel("Kind");
      // A colour with the kind's own fields: its defaults shown, a wrong width
      // named before anything is added, only the changed settings sent.
      await kind.selectOption("color_source_v3");
      const width = add.getByLabel("Width");
      await width.waitFor();
      t.check(await width.inputValue() !== "", "the width starts at the kind's default");
      await width.fill("-5");
      await add.getByLabel("Name").fill("Wide colour");
      await add.getByRole("button", { name: "Add to the scene" }).click();
      await add.getByText("From 0 to 16384.").waitFor();
      await width.fill("480");
      await add.getByRole("button", { name: "Add to the scene" }).click();
      await page.locator("#scene-items li[data-item]").filter({ hasText: "Wide colour" }).waitFor();
      const colour = await api("GET", "/studio/engine/sources/Wide%20colour/settings");
      t.check(colour.body?.width === 480, `the width is saved (${JSON.stringify(colour.body)})`);

      await kind.selectOption("window_capture");
      await add.getByLabel("Window").or(add.getByText("No window with a title is open.")).waitFor();
      await kind.selectOption("monitor_capture");
      const screen = add.getByLabel("Display");
      await screen.waitFor();
      const offered = await screen.locator("option").allTextContents();
      t.check(offered.join() === "Display 1 (1024×768), main", `the displays offered: ${offered}`);
      // The display picked shows as a still before the source is made: the screen's
      // own picture, 240 wide and of its shape.
      const still = add.locator("figure[data-still=display] img");
      await still.waitFor();
      const size = await still.evaluate(async (img) => {
        await img.decode();
        return [img.naturalWidth, img.naturalHeight, img.src.slice(0, 23)];
      });
      t.check(size.join() === "240,180,data:image/jpeg;base64,", `the display's still: ${size}`);
      await add.getByLabel("Name").fill("Whole screen");
      await add.getByRole("button", { name: "Add to the scene" }).click();
      await page.locator("#scene-items li[data-item]").filter({ hasText: "Whole screen" }).waitFor();
      const saved = await api("GET", "/studio/engine/sources/Whole%20screen/settings");
      t.check(saved.body?.monitor === 0, `the display picked is saved (${JSON.stringify(saved.body)})`);
      await t.look(page, "scenes-add-source");
    } finally {
      x.kill();
    }
  },
};
