// Alerts: a rule made with a bad field, fixed and saved; split for one
// platform; a test alert that reaches an overlay page opened in a second tab
// (its frame on the overlay socket, and the page drawing it); the queue with a
// waiting alert taken out, its sound muted and unmuted, and the waiting ones cleared.
"use strict";

const WebSocket = require("ws");

// The frames of an overlay's socket, as its page receives them.
function overlayFrames(address) {
  const frames = [];
  const ws = new WebSocket(`${address.replace(/^http/, "ws")}ws`, { headers: { Origin: "null" } });
  ws.on("message", (m) => {
    try {
      frames.push(JSON.parse(String(m)));
    } catch {
      // not a JSON frame
    }
  });
  frames.close = () => ws.close();
  return frames;
}

async function until(what, test, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`waited ${ms} ms for ${what}`);
}

module.exports = {
  async alerts(t) {
    const page = await t.open("alerts");
    page.watched.allow(/^POST \/api\/v1\/alert-rules$/, 400);
    page.watched.allow(/^POST \/api\/v1\/alert-rules\/[^/]+\/clone-platform$/, 409);
    await t.ready(page, "alerts");

    // A rule with a bad field: the check's own text stands beside that field.
    await page.getByRole("button", { name: "New rule" }).click();
    const editor = page.getByRole("form", { name: "New alert rule" });
    await editor.getByLabel("Name").fill("Big follows");
    await editor.getByLabel("Title").fill("{name} is here!");
    const seconds = editor.getByLabel("Shown for (seconds)");
    await seconds.fill("90");
    await editor.getByRole("button", { name: "Make the rule" }).click();
    const error = editor.locator(".field", { has: page.getByLabel("Shown for (seconds)") }).locator(".error");
    await error.waitFor();
    t.check(/duration must be 1 to 60 seconds/.test(await error.textContent()), `the duration check's text: ${await error.textContent()}`);
    t.check((await seconds.getAttribute("aria-invalid")) === "true", "the bad field is marked invalid");
    await t.look(page, "alerts-refused");
    await seconds.fill("5");
    await editor.getByRole("button", { name: "Make the rule" }).click();
    const item = page.locator("#rules li", { hasText: "Big follows" }).first();
    await item.waitFor();

    // Splitting it: YouTube has no follows; Kick gets its own rule.
    await item.getByRole("button", { name: "Give one platform its own rule like Big follows" }).click();
    const split = item.getByRole("form", { name: "Split Big follows" });
    await split.getByLabel("Give one platform its own rule").selectOption("youtube");
    await split.getByRole("button", { name: "Split it off" }).click();
    await split.locator(".error", { hasText: "YouTube doesn't have that kind of alert." }).waitFor();
    await split.getByLabel("Give one platform its own rule").selectOption("kick");
    await split.getByRole("button", { name: "Split it off" }).click();
    await page.locator("#rules li").filter({ has: page.locator("strong", { hasText: /^Big follows \(Kick\)$/ }) }).waitFor();
    await t.look(page, "alerts");

    // A test alert reaches the overlay page open in another tab.
    const made = await t.call("POST", "/overlays", { name: "Alert check" });
    const overlay = await t.openAddress(made.body.url);
    const opened = await overlay.goto(made.body.url);
    t.check(opened.status() === 200, `the overlay page opens in the second tab (${opened.status()})`);
    const frames = overlayFrames(made.body.url);
    await until("the overlay socket's first frame", () => frames.length > 0);
    // The page's own socket too: an alert sent before it has its snapshot never reaches it.
    await overlay.waitForSelector('html[data-connected="yes"]', { state: "attached" });
    const test = page.getByRole("form", { name: "Test alert" });
    await test.getByLabel("Kind").selectOption("follow");
    await test.getByRole("button", { name: "Send a test alert" }).click();
    await page.getByText("Sent. It shows on your overlays").waitFor();
    await until("the alert frame on the overlay socket", () => frames.some((f) => f.type === "alert" && f.data.test === true && f.data.kind === "follow"));
    // ... and the overlay page in the second tab draws it.
    const shown = frames.find((f) => f.type === "alert" && f.data.test === true && f.data.kind === "follow").data;
    await overlay.getByText(shown.title).first().waitFor();

    // Two more wait behind it; one of them is taken out of the queue and never plays.
    await test.getByRole("button", { name: "Send a test alert" }).click();
    await test.getByRole("button", { name: "Send a test alert" }).click();
    const waiting = page.locator("#queue li[data-alert]").first();
    await waiting.waitFor();
    const removed = await waiting.getAttribute("data-alert");
    await waiting.getByRole("button", { name: /^Remove / }).click();
    await page.locator(`#queue li[data-alert="${removed}"]`).waitFor({ state: "detached" });
    t.check((await page.locator("#queue .message.error").count()) === 0, "the removal was taken");
    t.check(!frames.some((f) => f.type === "alert" && f.data.alert_id === removed), "the removed alert never reached the overlay");

    // Paused from the page: the queue itself is paused, and says so when read again.
    const queue = page.locator("#queue");
    await queue.getByRole("button", { name: "Pause alerts" }).click();
    await queue.locator('[data-queue-state="paused"]').waitFor();
    t.check((await t.call("GET", "/queue")).body.paused === true, "the queue is paused");
    await queue.getByRole("button", { name: "Resume alerts" }).click();
    await queue.locator('[data-queue-state="playing"]').waitFor();
    t.check((await t.call("GET", "/queue")).body.paused === false, "the queue plays again");
    // The alert left waiting plays once resumed; skipping takes it off the overlay.
    const skip = queue.getByRole("button", { name: "Skip the alert on screen" });
    await until("an alert on screen", async () => (await t.call("GET", "/queue")).body.playing !== null);
    const playing = (await t.call("GET", "/queue")).body.playing.alert.alert_id;
    await until("the skip button", () => skip.isEnabled());
    await skip.click();
    await until("the hide frame of the skipped alert", () => frames.some((f) => f.type === "alert_hide" && f.data.alert_id === playing));
    frames.close();

    // Muted, alerts play without their sound: the queue keeps it and the card says so.
    await queue.getByRole("button", { name: "Mute alert sounds" }).click();
    await queue.getByText("Muted", { exact: true }).waitFor();
    t.check((await t.call("GET", "/queue")).body.muted === true, "the queue is muted");
    await queue.getByRole("button", { name: "Play alert sounds again" }).click();
    await queue.getByRole("button", { name: "Mute alert sounds" }).waitFor();
    t.check((await t.call("GET", "/queue")).body.muted === false, "the queue has its sound again");
    // Paused, two more wait; clearing takes every waiting one out at once.
    await queue.getByRole("button", { name: "Pause alerts" }).click();
    await queue.locator('[data-queue-state="paused"]').waitFor();
    await test.getByRole("button", { name: "Send a test alert" }).click();
    await test.getByRole("button", { name: "Send a test alert" }).click();
    await until("two waiting alerts", async () => (await queue.locator("li[data-alert]").count()) >= 2);
    await queue.getByRole("button", { name: "Clear the waiting alerts" }).click();
    await queue.getByRole("button", { name: "Clear them" }).click();
    await until("an empty queue on the page", async () => (await queue.locator("li[data-alert]").count()) === 0);
    const cleared = (await t.call("GET", "/queue")).body;
    t.check(cleared.waiting.length === 0 && cleared.paused, `nothing waits and the queue stays paused (${JSON.stringify(cleared)})`);
    t.check(await queue.getByRole("button", { name: "Clear the waiting alerts" }).isDisabled(), "nothing is left to clear");
    await queue.getByRole("button", { name: "Resume alerts" }).click();
    await queue.locator('[data-queue-state="playing"]').waitFor();
    await t.look(page, "alerts-queue");
  },
};
