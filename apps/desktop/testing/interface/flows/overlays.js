// Overlays: made with a refused size and then right, its address copied, a
// live preview in a sandboxed frame, renamed, given a new address (the old one
// stops working) and deleted; one put into a small OBS with one click; and the
// music settings, refused beside their field, then saved.
"use strict";

const fs = require("node:fs");
const { fakeObsSocket, obsConfigFor } = require("../fake_obs_socket.js");

// An OBS with one scene on air that keeps the browser sources made in it.
function smallObs() {
  const state = { program: "Live", items: ["Cam"], inputs: { Cam: { kind: "v4l2_input", settings: {} } } };
  const answers = {
    GetCurrentProgramScene: () => ({ currentProgramSceneName: state.program }),
    GetInputList: (d) => ({ inputs: Object.entries(state.inputs).filter(([, i]) => i.kind === d.inputKind)
      .map(([name, i]) => ({ inputName: name, inputKind: i.kind, unversionedInputKind: i.kind })) }),
    CreateInput: (d) => {
      state.inputs[d.inputName] = { kind: d.inputKind, settings: d.inputSettings };
      state.items.push(d.inputName);
      return { sceneItemId: state.items.length };
    },
    SetInputSettings: (d) => { Object.assign(state.inputs[d.inputName].settings, d.inputSettings); return {}; },
    GetSceneItemId: (d) => (state.items.includes(d.sourceName) ? { sceneItemId: 1 } : { code: 600 }),
    CreateSceneItem: (d) => { state.items.push(d.sourceName); return { sceneItemId: state.items.length }; },
  };
  const server = fakeObsSocket((type, data) => {
    const answer = answers[type]?.(data);
    if (answer === undefined) return undefined;
    return answer.code ? { code: answer.code } : { code: 100, data: answer };
  });
  return { server, state, port: () => server.address().port };
}

module.exports = {
  async overlays(t) {
    // Made before the page opened: the saved list shows it.
    const earlier = await t.call("POST", "/overlays", { name: "Made earlier" });
    const page = await t.open("overlays");
    page.watched.allow(/^POST \/api\/v1\/overlays$/, 400);
    await t.ready(page, "overlays");
    await page.locator("#overlays .card", { hasText: "Made earlier" }).waitFor();
    await t.call("DELETE", `/overlays/${earlier.body.id}`);
    const form = page.getByRole("form", { name: "New overlay" });
    await form.getByLabel("Name").fill("Stream scene");
    await form.getByLabel("Width (pixels)").fill("1280");
    await form.getByRole("button", { name: "Make the overlay" }).click();
    await form.locator(".error", { hasText: "width and height go together" }).waitFor();
    await form.getByLabel("Height (pixels)").fill("720");
    await form.getByRole("button", { name: "Make the overlay" }).click();
    const card = page.locator("#overlays .card", { hasText: "Stream scene" });
    await card.waitFor();

    const address = card.getByLabel("Browser-source address");
    const url = await address.inputValue();
    t.check(/^http:\/\/127\.0\.0\.1:\d+\/o\/[0-9a-f]{32}\/$/.test(url), `an overlay address: ${url}`);
    await card.getByRole("button", { name: "Copy the address of Stream scene" }).click();
    await card.getByText("Copied", { exact: true }).waitFor();
    t.check((await page.evaluate(() => navigator.clipboard.readText())) === url, "the copied text is the address");

    await card.getByRole("button", { name: "Show a live preview" }).click();
    const frame = card.locator("iframe");
    await frame.waitFor();
    t.check((await frame.getAttribute("sandbox")) === "allow-scripts", "the preview runs sandboxed");
    t.check((await frame.getAttribute("src")) === url, "the preview shows the overlay page");
    await t.look(page, "overlays");

    await card.getByRole("textbox", { name: "Name" }).fill("Main scene");
    await card.getByRole("button", { name: "Rename" }).click();
    const renamed = page.locator("#overlays .card", { hasText: "Main scene" });
    await renamed.getByRole("heading", { name: "Main scene" }).waitFor();

    await renamed.getByRole("button", { name: "New address for Main scene" }).click();
    await renamed.getByRole("button", { name: "Make a new address" }).click();
    await renamed.getByText("A new address is in place").waitFor();
    const fresh = await renamed.getByLabel("Browser-source address").inputValue();
    t.check(fresh !== url, "the address changed");
    const old = await fetch(url);
    t.check(old.status === 404 && /doesn't exist anymore/.test(await old.text()), "the old address stopped working");
    t.check((await fetch(fresh)).status === 200, "the new address works");

    await renamed.getByRole("button", { name: "Delete Main scene" }).click();
    await renamed.getByRole("button", { name: "Delete", exact: true }).click();
    await renamed.waitFor({ state: "detached" });
    t.check((await fetch(fresh)).status === 404, "a deleted overlay's address stops working");
  },

  async "overlay music"(t) {
    const page = await t.open("overlays");
    page.watched.allow(/^PUT \/api\/v1\/music$/, 400);
    await t.ready(page, "overlays");
    const form = page.getByRole("form", { name: "Music" });
    await form.getByText("Nothing plays now.").waitFor();
    await form.getByLabel("Song name from").selectOption("file");
    await form.getByLabel("Song file").fill("now.txt");
    await form.getByRole("button", { name: "Save the music settings" }).click();
    await form.locator(".field .error", { hasText: "file: pick the text file with its full path." }).waitFor();
    t.check((await t.call("GET", "/music")).body.config.song === "off", "a refused change saves nothing");

    await form.getByLabel("Beat from the audio source").fill("Desktop Audio");
    await form.getByLabel("Song file").fill("C:\\Snip\\Snip.txt");
    await form.getByRole("button", { name: "Save the music settings" }).click();
    await form.getByText("Saved.").waitFor();
    const saved = (await t.call("GET", "/music")).body.config;
    t.check(saved.song === "file" && saved.file === "C:\\Snip\\Snip.txt" && saved.beat_input === "Desktop Audio",
      `the settings are saved: ${JSON.stringify(saved)}`);
    t.check((await form.getByLabel("Song file").inputValue()) === "C:\\Snip\\Snip.txt", "the form shows what was saved");
    await t.look(page, "overlay-music");

    // Blank names are none.
    await form.getByLabel("Beat from the audio source").fill("  ");
    await form.getByRole("button", { name: "Save the music settings" }).click();
    const beat = await form.getByLabel("Beat from the audio source").elementHandle();
    await page.waitForFunction((el) => el.value === "", beat);
    t.check((await t.call("GET", "/music")).body.config.beat_input === null, "a blank beat input is none");
    await t.call("PUT", "/music", { song: "off", file: null });
  },

  async "overlay in obs"(t) {
    const obs = smallObs();
    await new Promise((resolve) => obs.server.once("listening", resolve));
    const config = obsConfigFor(obs.port(), "overlay-obs");
    try {
      const host = await t.ownHost({ XDG_CONFIG_HOME: config });
      const made = await t.call("POST", "/overlays", { name: "Alerts" }, host.token, host);
      const page = await t.open("overlays", { host });
      page.watched.allow(/^POST \/api\/v1\/overlays\/[^/]+\/add-to-obs$/, 422);
      await t.ready(page, "overlays");
      const card = page.locator("#overlays .card", { hasText: "Alerts" });
      await card.getByRole("button", { name: "Add to OBS: Alerts" }).click();
      await card.getByText('OBS shows it as "Corvalith: Alerts" in the scene "Live".').waitFor();
      const source = obs.state.inputs["Corvalith: Alerts"];
      t.check(source?.kind === "browser_source" && source.settings.url === made.body.url,
        `the browser source shows the page: ${JSON.stringify(source)}`);
      t.check(obs.state.items.join() === "Cam,Corvalith: Alerts", `the program scene holds it: ${obs.state.items}`);
      await t.look(page, "overlay-in-obs");

      // Taken out of the scene in OBS: the next click points it at the page and puts it back.
      obs.state.items.pop();
      await card.getByRole("button", { name: "Add to OBS: Alerts" }).click();
      await card.getByText('"Corvalith: Alerts" in OBS shows this page again, in the scene "Live".').waitFor();
      t.check(obs.state.items.join() === "Cam,Corvalith: Alerts", `back in the scene: ${obs.state.items}`);

      await new Promise((resolve) => obs.server.close(resolve));
      await card.getByRole("button", { name: "Add to OBS: Alerts" }).click();
      await card.getByText("OBS isn't running, or its WebSocket server is off").waitFor();
    } finally {
      obs.server.close();
      fs.rmSync(config, { recursive: true, force: true });
    }
  },
};
