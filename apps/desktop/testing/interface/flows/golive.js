// Go live: a server of your own refused until its key is right, added, tested
// against an address nothing answers on, switched off in the saved list, and
// removed; a typed address tested without saving it; the local server's keys
// shown when asked for.
"use strict";

module.exports = {
  async "go live"(t) {
    const page = await t.open("golive");
    page.watched.allow(/^POST \/api\/v1\/golive\/destinations$/, 400);
    page.watched.allow(/^POST \/api\/v1\/golive\/test$/, 400);
    await t.ready(page, "golive");

    const form = page.getByRole("form", { name: "Add a server" });
    await form.getByLabel("Name").fill("Backup server");
    await form.getByLabel("Server address").fill("rtmp://127.0.0.1:1/live");
    await form.getByRole("button", { name: "Add the server" }).click();
    await form.locator(".field", { has: page.getByLabel("Stream key") })
      .locator(".error", { hasText: "key: the stream key the server gave you, without spaces." }).waitFor();
    await form.getByLabel("Stream key").fill("flow-secret-key");
    await form.getByRole("button", { name: "Add the server" }).click();

    const row = page.locator("#destinations li", { hasText: "Backup server" });
    await row.waitFor();
    t.check(!(await page.content()).includes("flow-secret-key"), "the stream key is not shown once saved");
    await row.getByRole("button", { name: "Test Backup server" }).click();
    await row.getByRole("status").getByText("No").waitFor();

    const test = page.getByRole("form", { name: "Test a server" });
    await test.getByRole("button", { name: "Test it" }).click();
    await test.locator(".error", { hasText: "url: an address up to 2048 letters; key: up to 512." }).waitFor();

    const protection = page.getByLabel("Upload protection");
    const wasOn = await protection.isChecked();
    await protection.click();
    for (const until = Date.now() + 60000; (await protection.isChecked()) === wasOn && Date.now() < until;) {
      await page.waitForTimeout(50);
    }
    t.check((await protection.isChecked()) !== wasOn, "upload protection shows as saved after the switch");
    const send = row.getByLabel("Send to Backup server");
    t.check(await send.isChecked(), "a server added while nothing streams sends");
    // The box shows the saved list, so it changes only once the save has answered.
    await send.click();
    for (const until = Date.now() + 60000; (await send.isChecked()) && Date.now() < until;) await page.waitForTimeout(50);
    t.check(!(await send.isChecked()), "the saved list shows the server switched off");
    await t.look(page, "golive");

    const ingest = page.locator("#ingest");
    await ingest.getByRole("button", { name: "Show the stream keys" }).click();
    const key = ingest.locator("dd code").nth(1);
    await key.waitFor();
    t.check((await key.textContent()).startsWith("qx_"), "the local server's key shows when asked for");

    await row.getByRole("button", { name: "Remove Backup server" }).click();
    await row.getByRole("button", { name: "Remove", exact: true }).click();
    await row.waitFor({ state: "detached" });
  },
};
