// Go live: a server of your own refused until its key is right, added, tested
// against an address nothing answers on, switched off in the saved list, and
// removed; a typed address tested without saving it.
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

    await page.getByRole("button", { name: "Turn upload protection off" }).click();
    const protection = page.getByLabel("Upload protection");
    await protection.waitFor();
    t.check(!(await protection.isChecked()), "upload protection shows as saved: off");
    const send = row.getByLabel("Send to Backup server");
    t.check(await send.isChecked(), "a server added while nothing streams sends");
    await send.uncheck();
    for (let i = 0; i < 100 && (await send.isChecked()); i++) await page.waitForTimeout(50);
    t.check(!(await send.isChecked()), "the saved list shows the server switched off");
    await t.look(page, "golive");

    await row.getByRole("button", { name: "Remove Backup server" }).click();
    await row.getByRole("button", { name: "Remove", exact: true }).click();
    await row.waitFor({ state: "detached" });
  },
};
