// Settings: a value out of its limits refused beside its field, then saved;
// the theme setting turns this window dark or light; live captions list the
// local speech models, none of them downloaded here.
"use strict";

module.exports = {
  async settings(t) {
    const page = await t.open("settings");
    page.watched.allow(/^PUT \/api\/v1\/settings$/, 400);
    await t.ready(page, "settings");
    const models = page.getByRole("list", { name: "Speech models" });
    for (const [id, label, mb] of [["base", "Fast", "60 MB"], ["small", "Better for Hindi and other languages", "191 MB"]]) {
      const row = models.locator(`li[data-model="${id}"]`);
      await row.getByText(label, { exact: true }).waitFor();
      await row.getByText(mb, { exact: true }).waitFor();
      await row.getByText("Not downloaded", { exact: true }).waitFor();
    }
    t.check((await models.locator("li").evaluateAll((l) => l.map((e) => e.dataset.model))).join() === "base,small",
      "the faster model first");
    const days = page.getByLabel("Keep chat for (days)");
    await days.fill("0");
    await page.getByRole("button", { name: "Save the settings" }).click();
    await page.locator(".field", { has: days }).locator(".error", { hasText: "keep_chat_days: keep chat for 1 to 3650 days." }).waitFor();
    t.check((await days.getAttribute("aria-invalid")) === "true", "the refused field is marked");
    await t.look(page, "settings-refused");
    await days.fill("45");
    await page.getByLabel("Theme").selectOption("light");
    await page.getByRole("button", { name: "Save the settings" }).click();
    await page.getByText("Saved.").waitFor();
    const stored = await t.call("PUT", "/settings", {});
    t.check(stored.body.keep_chat_days === 45 && stored.body.theme === "light", "both changes are saved");
    t.check(await page.evaluate(() => document.documentElement.dataset.theme === "light"), "the window turned light");
    await page.getByLabel("Theme").selectOption("system");
    await page.getByRole("button", { name: "Save the settings" }).click();
    await page.waitForFunction(() => document.documentElement.dataset.theme === undefined);
    await t.look(page, "settings");
  },
};
