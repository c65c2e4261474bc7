// API keys: a key refused without a name, then made with one scope, copied
// once, used with curl inside and outside its scope, seen in the audit list,
// revoked, and refused from then on.
"use strict";

const { execFile } = require("node:child_process");

function curl(url, key, method = "GET") {
  return new Promise((resolve) => {
    const args = ["-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", method, "-H", `Authorization: Bearer ${key}`];
    if (method !== "GET") args.push("-H", "Content-Type: application/json", "-d", "{}");
    execFile("curl", [...args, url], (error, stdout) => resolve(error ? `curl failed: ${error.message}` : stdout));
  });
}

module.exports = {
  async "api keys"(t) {
    const page = await t.open("api-keys");
    page.watched.allow(/^POST \/api\/v1\/api-keys$/, 400);
    await t.ready(page, "api-keys");
    const form = page.getByRole("form", { name: "New API key" });
    await form.getByRole("button", { name: "Make the key" }).click();
    await form.locator(".field", { has: page.getByLabel("Name") }).locator(".error", { hasText: "API key name cannot be empty." }).waitFor();
    await form.getByLabel("Name").fill("Stream Deck");
    await form.getByRole("button", { name: "Make the key" }).click();

    const shown = page.getByRole("textbox", { name: "The key" });
    await shown.waitFor();
    const token = await shown.inputValue();
    t.check(/^qx_key_[0-9a-f]{64}$/.test(token), `a key's text: ${token}`);
    await page.getByRole("button", { name: "Copy the key" }).click();
    await page.getByText("Copied", { exact: true }).waitFor();
    const key = await page.evaluate(() => navigator.clipboard.readText());
    t.check(key === token, "the copied text is the key");
    await t.look(page, "api-keys-new");

    t.check((await curl(`${t.host.api}/api/v1/events`, key)) === "200", "a read-only key reads the event log");
    t.check((await curl(`${t.host.api}/api/v1/goals`, key, "POST")) === "403", "a read-only key can't make a goal");

    await page.getByRole("button", { name: "I've copied it" }).click();
    t.check((await page.getByRole("textbox", { name: "The key" }).count()) === 0, "the key's text is gone once copied");
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.locator("#audit tr", { hasText: "GET /events" }).waitFor();
    const row = page.locator("#keys tbody tr", { hasText: "Stream Deck" });
    await row.getByRole("button", { name: "Revoke Stream Deck" }).click();
    await row.getByRole("button", { name: "Revoke", exact: true }).click();
    await row.getByText("Revoked").waitFor();
    t.check((await curl(`${t.host.api}/api/v1/events`, key)) === "401", "a revoked key is refused");
    await t.look(page, "api-keys");
  },
};
