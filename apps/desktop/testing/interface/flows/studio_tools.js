// The Studio page's tools on a started Studio: asking the vertical picture to
// follow (checked before the Studio sees it, then refused by the Studio, which
// follows nothing on this computer) and to stop; a shortcut field that lets
// the global shortcuts go while it waits for keys and saves what was pressed;
// the transcript of the live captions searched; and, on the Settings page, a
// downloaded speech model deleted.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const utcDay = (ms) => new Date(ms).toISOString().slice(0, 10);

module.exports = {
  async "studio follow and shortcuts"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);

    const page = await t.open("studio", { host });
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/vertical\/follow$/, 400);
    page.watched.allow(/^PUT \/api\/v1\/studio\/engine\/vertical\/follow$/, 422);
    const captures = [];
    page.on("request", (r) => {
      if (r.url().endsWith("/api/v1/studio/engine/keys/capture")) captures.push(r.postDataJSON().on);
    });
    await t.ready(page, "studio");

    const follow = page.locator("#studio-vertical-follow");
    await follow.getByText("Off", { exact: true }).waitFor();
    await follow.getByRole("textbox", { name: "Vertical scene" }).fill("Main");
    await follow.getByRole("button", { name: "Follow it" }).click();
    await follow.getByText("scene and item: both to follow a face, neither to stop.").waitFor();
    await follow.getByRole("spinbutton", { name: "Item id" }).fill("1");
    await follow.getByRole("button", { name: "Follow it" }).click();
    await follow.getByText("Following your face works on a Mac for now.").waitFor();
    await follow.getByRole("button", { name: "Stop following" }).click();
    await follow.getByText("Off", { exact: true }).waitFor();
    t.check(await follow.getByText("Following your face works on a Mac for now.").count() === 0,
      "a stop clears the refusal");

    // The keys reach the field, not the shortcut: the capture is asked for on focus and ended on blur.
    const card = page.locator("#studio-settings");
    const field = card.getByRole("textbox", { name: "Go live shortcut", exact: true });
    await field.focus();
    await page.keyboard.press("Control+Shift+L");
    t.check(await field.inputValue() === "CmdOrCtrl+Shift+L", `the field took the keys (${await field.inputValue()})`);
    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText("Saved. Every change is in effect now.").waitFor();
    t.check(captures.join() === "true,false", `the shortcuts were let go and taken back (${captures.join()})`);
    const saved = (await api("GET", "/studio/engine/settings")).body;
    t.check(saved.hotkeys?.go_live === "CmdOrCtrl+Shift+L", `the shortcut is saved (${JSON.stringify(saved.hotkeys)})`);
    await t.look(page, "studio-tools");
  },

  async "studio more shortcuts"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    const started = await api("POST", "/studio/engine/start", {});
    t.check(started.status === 200 && started.body.running, `the Studio starts (${started.status})`);
    const page = await t.open("studio", { host });
    await t.ready(page, "studio");

    const card = page.locator("#studio-settings");
    const more = card.locator("#studio-more-shortcuts");
    await more.locator("summary").click();
    const replay = more.getByRole("textbox", { name: "Save the replay shortcut", exact: true });
    await replay.focus();
    await page.keyboard.press("Control+Alt+R");
    t.check(await replay.inputValue() === "CmdOrCtrl+Alt+R", `the field took the keys (${await replay.inputValue()})`);

    // A key that keeps an item shown while it is held: the action, its scene and item, its keys.
    await more.getByRole("combobox", { name: "Action" }).selectOption("push_show:");
    const add = more.getByRole("button", { name: "Add the shortcut" });
    t.check(await add.isDisabled(), "nothing to add before the names and keys are given");
    await more.getByRole("textbox", { name: "Scene", exact: true }).fill("Main");
    await more.getByRole("textbox", { name: "Item", exact: true }).fill("Be right back");
    await more.getByRole("textbox", { name: "Keys for the action", exact: true }).focus();
    await page.keyboard.press("F8");
    await add.click();
    const named = more.getByRole("list", { name: "Named shortcuts" });
    await named.getByText("Keep an item shown while held: Main, Be right back — F8").waitFor();

    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText("Saved. Every change is in effect now.").waitFor();
    let saved = (await api("GET", "/studio/engine/settings")).body.hotkeys ?? {};
    t.check(saved.save_replay === "CmdOrCtrl+Alt+R", `the replay key is saved (${JSON.stringify(saved)})`);
    t.check(saved["push_show:Main\nBe right back"] === "F8", `the hold key is saved (${JSON.stringify(saved)})`);
    await t.look(page, "studio-more-shortcuts");

    await named.getByRole("button", { name: "Remove Keep an item shown while held: Main, Be right back" }).click();
    await more.getByText("None yet.").waitFor();
    await card.getByRole("button", { name: "Save output settings" }).click();
    await card.getByText("Saved. Every change is in effect now.").waitFor();
    saved = (await api("GET", "/studio/engine/settings")).body.hotkeys ?? {};
    t.check(!("push_show:Main\nBe right back" in saved) && saved.save_replay === "CmdOrCtrl+Alt+R",
      `the hold key is gone, the rest kept (${JSON.stringify(saved)})`);
  },

  async "transcript and speech models"(t) {
    const host = await t.ownHost();
    const data = path.join(host.home, "data");
    const now = Date.now();
    fs.mkdirSync(path.join(data, "transcripts"), { recursive: true });
    fs.writeFileSync(path.join(data, "transcripts", `${utcDay(now)}.jsonl`),
      `${JSON.stringify({ at: now - 5000, text: "Welcome to the stream" })}\n` +
      `${JSON.stringify({ at: now - 4000, text: "Don't forget the giveaway" })}\n`);
    fs.mkdirSync(path.join(data, "models"), { recursive: true });
    fs.writeFileSync(path.join(data, "models", "ggml-base-q5_1.bin"), "model");

    const page = await t.open("studio", {
      host,
      allow: [[/^GET \/api\/v1\/studio\/engine\/(settings|vertical\/follow|stats|captions|screen-access|stream|preview\/pause)$/, 422]],
    });
    page.watched.allow(/^GET \/api\/v1\/transcript$/, 400);
    await t.ready(page, "studio");
    const transcript = page.locator("#studio-transcript");
    const lines = transcript.getByRole("list", { name: "Transcript lines" });
    await transcript.getByRole("button", { name: "Search the transcript" }).click();
    await lines.getByText("Welcome to the stream").waitFor();
    t.check((await lines.locator("li").allTextContents())[0].includes("giveaway"), "the newest line first");
    await transcript.getByRole("textbox", { name: "Words to find" }).fill("dont GIVEAWAY");
    await transcript.getByRole("button", { name: "Search the transcript" }).click();
    await transcript.getByText("Welcome to the stream").waitFor({ state: "detached" });
    t.check(await lines.locator("li").count() === 1, "only the line with both words");
    await transcript.getByRole("textbox", { name: "Words to find" }).fill("x".repeat(201));
    await transcript.getByRole("button", { name: "Search the transcript" }).click();
    await transcript.getByText("q: 200 characters at most.").waitFor();

    const settings = await t.open("settings", { host });
    await t.ready(settings, "settings");
    const fast = settings.getByRole("list", { name: "Speech models" }).locator('li[data-model="base"]');
    await fast.getByText("On this computer").waitFor();
    await fast.getByRole("button", { name: "Delete Fast" }).click();
    await fast.getByText("Not downloaded").waitFor();
    t.check(!fs.existsSync(path.join(data, "models", "ggml-base-q5_1.bin")), "the model file is gone");
  },
};
