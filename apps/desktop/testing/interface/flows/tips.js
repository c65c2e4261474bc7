// The tip page: none on a fresh program; a saved one shown on a program whose
// relay is a stand-in on 127.0.0.1, kept while the relay refuses to take it
// down (in the program's words), and gone once the relay has taken it down;
// then set up again from the form, refused once in the relay's words.
"use strict";

const http = require("node:http");

module.exports = {
  async "tip page"(t) {
    const empty = await t.open("tips");
    await t.ready(empty, "tips");
    await empty.getByText("You have no tip page yet.").waitFor();
    t.check((await empty.getByRole("button", { name: "Take the tip page down" }).count()) === 0, "nothing to take down");

    let deleteStatus = 404;
    let putRefusal = "handle: already taken";
    const seen = [];
    const relay = http.createServer(async (req, res) => {
      seen.push(`${req.method} ${req.url} ${req.headers.authorization ?? "-"}`);
      if (req.method === "PUT" && req.url === "/v1/tips/config") {
        let text = "";
        for await (const chunk of req) text += chunk;
        const config = JSON.parse(text);
        res.writeHead(putRefusal ? 422 : 200, { "Content-Type": "application/json" });
        res.end(JSON.stringify(putRefusal ? { error: { message: putRefusal } }
          : { config, page_url: `https://tips.example/${config.handle}`, webhooks: null }));
        putRefusal = null;
      } else if (req.method === "POST" && req.url === "/v1/installs") {
        res.writeHead(201, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ install_id: "i9", install_secret: "s9" }));
      } else if (req.method === "DELETE" && req.url === "/v1/tips/config") {
        res.writeHead(deleteStatus);
        res.end();
      } else {
        res.writeHead(404, { "Content-Type": "application/json" });
        res.end("{}");
      }
    });
    await new Promise((resolve) => relay.listen(0, "127.0.0.1", resolve));
    try {
      const host = await t.ownHost({ CORVALITH_RELAY_URL: `http://127.0.0.1:${relay.address().port}` });
      const saved = { handle: "ada", display_name: "Ada Plays", message: "Thanks for the support!",
        page_url: "https://tips.example/ada", webhooks: null, razorpay: { connected: true }, kofi: null, stripe: null };
      const answer = await host.command(`setting tips ${JSON.stringify(saved)}`);
      t.check(answer === "ok", `the tip page is saved: ${answer}`);
      const page = await t.open("tips", { host, allow: [[/^DELETE \/api\/v1\/tips$/, 422], [/^PUT \/api\/v1\/tips$/, 400]] });
      await t.ready(page, "tips");
      await page.getByText("Ada Plays").waitFor();
      t.check((await page.getByRole("textbox", { name: "The tip page's address" }).inputValue()) === saved.page_url, "the address is shown");
      await page.getByText("Razorpay").waitFor();
      await t.look(page, "tips");

      const takeDown = async () => {
        await page.getByRole("button", { name: "Take the tip page down" }).click();
        await page.getByRole("button", { name: "Take it down" }).click();
      };
      await takeDown();
      await page.getByText("The relay couldn't take the tip page down (it answered 404).").waitFor();
      t.check((await t.call("GET", "/tips", undefined, host.token, host)).body.handle === "ada", "a refusal keeps the page");
      await t.look(page, "tips-refused");

      deleteStatus = 204;
      await takeDown();
      await page.getByText("The tip page is down.").waitFor();
      await page.getByText("You have no tip page yet.").waitFor();
      t.check((await t.call("GET", "/tips", undefined, host.token, host)).body.handle === null, "the saved page is gone");

      const form = page.getByRole("form", { name: "Tip page settings" });
      await form.getByLabel("Handle").fill("bea");
      await form.getByLabel("Name shown").fill("Bea Streams");
      await form.getByRole("button", { name: "Save the tip page" }).click();
      await form.getByText("handle: already taken").waitFor();
      t.check((await t.call("GET", "/tips", undefined, host.token, host)).body.handle === null, "a refusal saves nothing");
      await form.getByRole("button", { name: "Save the tip page" }).click();
      await page.getByText("Bea Streams").waitFor();
      t.check((await page.getByRole("textbox", { name: "The tip page's address" }).inputValue()) === "https://tips.example/bea",
        "the relay's address for the new page is shown");
      t.check((await t.call("GET", "/tips", undefined, host.token, host)).body.display_name === "Bea Streams", "the relay's copy is kept");
      t.check(seen.filter((s) => s.startsWith("POST /v1/installs")).length === 1, `the install registers once: ${seen}`);
      t.check(seen.filter((s) => s === "DELETE /v1/tips/config Bearer i9.s9").length === 2, `each take-down is sent with the install's credential: ${seen}`);
    } finally {
      relay.close();
    }
  },
};
