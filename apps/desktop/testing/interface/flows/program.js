// The program's own pages: home, updates, backups, My links, designs, and the
// interface opened without the window's token.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

module.exports = {
  async home(t) {
    const page = await t.open("home");
    await t.ready(page, "home");
    await page.getByText("Live updates on").waitFor();
    await t.check((await page.getByText("0.1.0").count()) > 0, "the home page names the version");
    // A chat line, a follow, a sub and a tip come in on the live socket.
    await t.host.command("events 4");
    for (const text of ["hello there", "followed", "subscribed", "tipped"]) {
      await page.locator("#recent li", { hasText: text }).first().waitFor();
    }
    t.check((await page.locator("#recent li").count()) <= 8, "the home page keeps to the latest events");
    // The stream labels follow the events: the follow is the latest follower now.
    await page.locator('#labels [data-label="latest_follower"]').waitFor();
    await page.locator('#labels [data-label="session_follows"]', { hasText: /^[1-9]/ }).waitFor();
    // So do this stream's figures.
    await page.locator('#session [data-stat="follows"]', { hasText: /^[1-9]/ }).waitFor();
    await page.locator('#session [data-stat="messages"]', { hasText: /^[1-9]/ }).waitFor();
    t.check(!/None yet/.test(await page.locator('#session [data-stat="tips"]').textContent()), "the tip counts in the stream's figures");
    // Who came in last, and the top tip, from the status's session.
    await page.locator('#session [data-stat="latest_follower"]').waitFor();
    await page.locator('#session [data-stat="top_tip"]').waitFor();
    await t.look(page, "home");
    // The window's narrowest size: the side bar goes above the page.
    await page.setViewportSize({ width: 380, height: 700 });
    t.check(await page.evaluate(() => document.documentElement.scrollWidth <= 380), "nothing runs off the side at 380 pixels");
    await t.look(page, "home-narrow");
  },

  async keyboard(t) {
    const page = await t.open("home");
    await t.ready(page, "home");
    // The skip link comes first and shows itself with a visible focus.
    await page.keyboard.press("Tab");
    const first = await page.evaluate(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return { text: el.textContent, outline: style.outlineStyle, top: el.getBoundingClientRect().top };
    });
    t.check(first.text === "Skip to the page", `the first stop is the skip link, not ${first.text}`);
    t.check(first.outline !== "none" && first.top >= 0, "the focused skip link is seen, with its outline");
    // From the side bar to a page and its first control, by keys alone.
    for (let i = 0; i < 3; i++) await page.keyboard.press("Tab");
    t.check(await page.evaluate(() => document.activeElement.textContent.trim() === "Overlays"), "Tab walks the side bar");
    await page.keyboard.press("Enter");
    await t.ready(page, "overlays");
    t.check(await page.evaluate(() => document.activeElement.id === "page-title"), "the page opened takes the focus at its title");
    await page.keyboard.press("Tab");
    t.check(await page.evaluate(() => document.activeElement.tagName === "INPUT"), "the next stop is the page's first field");
  },

  // Every text is sized from the root, so the window's scale and the reader's
  // text size reach all of it: twice the root size doubles each one.
  async "text size"(t) {
    const page = await t.open("alerts");
    await t.ready(page, "alerts");
    await page.getByRole("button", { name: "New rule" }).click();
    const selectors = ["h1", "h2", "h3", "p", "label", ".help", "button", "input", "select", ".side a", ".pill"];
    const sizes = () => page.evaluate((list) => list.map((s) => {
      const el = document.querySelector(s);
      return el ? parseFloat(getComputedStyle(el).fontSize) : null;
    }), selectors);
    const before = await sizes();
    await page.evaluate(() => (document.documentElement.style.fontSize = "200%"));
    const after = await sizes();
    selectors.forEach((s, i) => {
      t.check(before[i] !== null, `the page has a ${s}`);
      t.check(Math.abs(after[i] - 2 * before[i]) < 0.6, `${s} follows the root size: ${before[i]}px became ${after[i]}px`);
    });
  },

  async updates(t) {
    const page = await t.open("updates");
    page.watched.allow(/^POST \/api\/v1\/updates\/check$/, 409);
    await t.ready(page, "updates");
    await page.getByRole("button", { name: "Check for updates" }).click();
    // No release feed is configured here: the page shows the API's own words.
    await page.getByText("This copy of Corvalith can't update itself.").waitFor();
    await t.look(page, "updates");
  },

  async backups(t) {
    const page = await t.open("backups");
    await t.ready(page, "backups");
    // The program made its daily backup at start: the list shows it.
    const folder = path.join(t.host.home, "data", "backups");
    const daily = fs.readdirSync(folder).find((f) => f.endsWith("-daily.db"));
    t.check(daily, "the program made a backup at start");
    const dailyId = daily.replace(/\.db$/, "");
    const rows = page.locator("#backup-list tbody tr");
    await page.locator(`tr[data-backup="${dailyId}"]`, { hasText: "Every day" }).waitFor();
    const listed = await rows.count();
    await page.getByRole("button", { name: "Make a backup now" }).click();
    await page.getByText("Backup made.").waitFor();
    t.check((await rows.count()) === listed + 1, "the new backup joins the list");
    t.check((await rows.first().textContent()).includes("Made by hand"), "the newest backup comes first");
    t.check(fs.readdirSync(folder).some((f) => f.endsWith("-manual.db")), "the backup is on disk");
    // Restoring asks first, then stages the backup for the next start.
    const row = page.locator(`tr[data-backup="${dailyId}"]`);
    await row.getByRole("button", { name: /^Restore/ }).click();
    await row.getByRole("button", { name: "Restore at the next start" }).click();
    await page.getByText("Restart Corvalith to finish restoring.").waitFor();
    t.check(fs.readFileSync(path.join(t.host.home, "data", "restore-on-start"), "utf8") === dailyId,
      "the restore is staged for the next start");
    fs.rmSync(path.join(t.host.home, "data", "restore-on-start"));
    await t.look(page, "backups");
  },

  async links(t) {
    const page = await t.open("links");
    await t.ready(page, "links");
    await page.getByLabel("Twitch").fill("https://twitch.tv/example_streamer");
    await page.getByRole("button", { name: "Add a custom link" }).click();
    await page.getByLabel("Label 1").fill("Merch");
    await page.getByLabel("Address 1").fill("https://example.com/merch");
    await page.getByRole("button", { name: "Save the links" }).click();
    await page.getByText("Saved; overlays show them now.").waitFor();
    const stored = await t.call("GET", "/links");
    t.check(stored.body.twitch === "https://twitch.tv/example_streamer", "the Twitch link is saved");
    t.check(stored.body.custom.length === 1 && stored.body.custom[0].label === "Merch", "the custom link is saved");
    await page.locator("#resolved", { hasText: "Merch" }).waitFor();
    await t.look(page, "links");
  },

  async designs(t) {
    const page = await t.open("designs");
    await t.ready(page, "designs");
    await page.getByText("come in a later version").waitFor();
    await t.look(page, "designs");
  },

  async "not signed in"(t) {
    const page = await t.open("home", { signedIn: false, allow: [[/^GET \/api\/v1\/updates$/, 401]] });
    await page.getByText("This dashboard isn't signed in to the app.").waitFor();
    await t.look(page, "not-signed-in");
  },

  async "unknown page"(t) {
    const page = await t.open("store?link=corvalith%3A%2F%2Fstore%2Fx");
    await page.getByRole("heading", { name: "Not in Corvalith yet" }).waitFor();
  },
};
