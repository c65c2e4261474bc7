// The event log: events listed newest first, filtered by kind, "why" for one,
// a replay that comes back as a new event, and new events from the live socket.
"use strict";

module.exports = {
  async events(t) {
    await t.host.command("events 8");
    const page = await t.open("events");
    await t.ready(page, "events");
    const rows = page.locator("#log tbody tr");
    await rows.first().waitFor();
    t.check((await rows.count()) >= 8, "the logged events are listed");
    t.check((await page.locator("#log tbody tr", { hasText: "Chat message" }).getByRole("button", { name: /^Replay / }).count()) === 0,
      "a chat message offers no replay");

    await page.getByRole("group", { name: "Kinds of event" }).getByLabel("Tip", { exact: true }).check();
    await page.waitForFunction(() => [...document.querySelectorAll("#log tbody tr")].every((r) => r.textContent.includes("tipped")));
    // Held by its id: the home flow's events may come in above it meanwhile.
    const tipId = await page.locator("#log tbody tr").first().getAttribute("data-event");
    const tip = page.locator(`#log tbody tr[data-event="${tipId}"]`);
    await tip.getByRole("button", { name: /^Why\? / }).click();
    await tip.getByText(/It showed (an|no) alert\./).waitFor();
    const count = await page.locator("#log tbody tr").count();
    await tip.getByRole("button", { name: /^Replay / }).click();
    await page.locator("#log").getByText("Replayed.").waitFor();
    await page.locator("#log tbody tr").filter({ has: page.locator(".pill", { hasText: "Replay" }) }).first().waitFor();
    t.check((await page.locator("#log tbody tr").count()) >= count + 1, "the replay arrives as a new event");
    await t.look(page, "events");

    await page.getByRole("group", { name: "Kinds of event" }).getByLabel("Tip", { exact: true }).uncheck();
    await t.host.command("events 4");
    await page.getByText(/^\d+ new since this page opened\./).waitFor();
  },
};
