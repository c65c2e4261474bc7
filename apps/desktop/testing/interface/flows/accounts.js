// Connecting platform accounts from the home page. On the shared program no
// platform app is set up, and Connect says so in the program's words. On a
// program of the flow's own, every platform address points at a stand-in
// Twitch and Google over TLS on 127.0.0.1: Twitch's device code is shown with
// its activation page until the stand-in approves it, and YouTube's sign-in
// comes back to the program's loopback address the way Google sends the
// browser back; each ends in its notice and the account in the list.
"use strict";

const fs = require("node:fs");
const https = require("node:https");
const os = require("node:os");
const path = require("node:path");
const { execFile } = require("node:child_process");
const { promisify } = require("node:util");

// A certificate for 127.0.0.1 that is its own authority: the program trusts it through its test bundle.
async function loopbackCertificate() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-accounts-"));
  const key = path.join(dir, "key.pem");
  const cert = path.join(dir, "cert.pem");
  await promisify(execFile)("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
    "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=critical,CA:TRUE"]);
  return { dir, key: fs.readFileSync(key), cert: fs.readFileSync(cert), bundle: cert };
}

function json(res, status, body) {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(body));
}

// A browser's request to the program's loopback address: the status and the page.
async function browse(address) {
  const r = await fetch(address);
  return { status: r.status, text: await r.text() };
}

module.exports = {
  async "account connect without an app"(t) {
    const page = await t.open("home", { allow: [[/^POST \/api\/v1\/accounts\/(twitch|youtube)\/connect$/, 422]] });
    await t.ready(page, "home");
    const card = page.locator("#accounts");
    await card.getByRole("button", { name: "Connect Twitch" }).click();
    await card.getByText("This build of Corvalith has no Twitch app set up, so it can't sign in to Twitch.").waitFor();
    await card.getByRole("button", { name: "Connect YouTube" }).click();
    await card.getByText("This build of Corvalith has no YouTube app set up, so it can't sign in to YouTube.").waitFor();
    await t.look(page, "home-accounts-refused");
  },

  async "account connect"(t) {
    const certificate = await loopbackCertificate();
    let approved = false;
    const asked = [];
    const platform = https.createServer({ key: certificate.key, cert: certificate.cert }, async (req, res) => {
      let body = "";
      for await (const chunk of req) body += chunk;
      const url = new URL(req.url, "https://127.0.0.1");
      asked.push(`${req.method} ${url.pathname}`);
      const route = `${req.method} ${url.pathname}`;
      if (route === "POST /oauth2/device") {
        json(res, 200, { device_code: "dev-1", user_code: "WDJB-MJHT", interval: 1, expires_in: 1800,
          verification_uri: "https://www.twitch.tv/activate" });
      } else if (route === "POST /oauth2/token" && body.includes("device_code=dev-1")) {
        if (approved) json(res, 200, { access_token: "tw-access", refresh_token: "tw-refresh", expires_in: 14400, scope: ["bits:read"] });
        else json(res, 400, { status: 400, message: "authorization_pending" });
      } else if (route === "GET /oauth2/validate") {
        json(res, 200, { client_id: "tw-client", login: "adaplays", user_id: "4242", scopes: ["bits:read"] });
      } else if (route === "GET /helix/users") {
        json(res, 200, { data: [{ id: "4242", login: "adaplays", display_name: "AdaPlays", profile_image_url: "" }] });
      } else if (route === "POST /token" && body.includes("grant_type=authorization_code")) {
        json(res, 200, { access_token: "yt-access", refresh_token: "yt-refresh", expires_in: 3599 });
      } else if (route === "GET /youtube/v3/channels") {
        json(res, 200, { items: [{ id: "UC42", snippet: { title: "Ada on YouTube", customUrl: "@ada" } }] });
      } else {
        json(res, 404, { message: "no such route" });
      }
    });
    await new Promise((resolve) => platform.listen(0, "127.0.0.1", resolve));
    try {
      const host = await t.ownHost({
        CORVALITH_TEST_PLATFORM_BASE: `https://127.0.0.1:${platform.address().port}`,
        CORVALITH_TEST_CA_BUNDLE: certificate.bundle,
        CORVALITH_TWITCH_CLIENT_ID: "tw-client",
        CORVALITH_YOUTUBE_CLIENT_ID: "yt-client",
        CORVALITH_YOUTUBE_CLIENT_SECRET: "yt-secret",
      });
      const page = await t.open("home", { host });
      await t.ready(page, "home");
      const card = page.locator("#accounts");

      await card.getByRole("button", { name: "Connect Twitch" }).click();
      await card.getByText("WDJB-MJHT").waitFor();
      const activate = card.getByRole("link", { name: "https://www.twitch.tv/activate" });
      t.check((await activate.getAttribute("target")) === "_blank", "the activation page opens in a tab of its own");
      await t.look(page, "home-twitch-code");
      approved = true;
      await page.locator("#notices").getByText("Twitch is connected.").waitFor();
      await card.getByText("AdaPlays").waitFor();
      t.check((await card.getByText("WDJB-MJHT").count()) === 0, "the code goes once Twitch is connected");
      await card.getByRole("button", { name: "Disconnect" }).first().waitFor();

      // Google's page would send the browser back to the program; the flow does that itself.
      const popup = page.waitForEvent("popup");
      await card.getByRole("button", { name: "Connect YouTube" }).click();
      (await popup).close();
      const again = card.getByRole("link", { name: "open it again" });
      await again.waitFor();
      const authorization = new URL(await again.getAttribute("href"));
      t.check(authorization.pathname === "/o/oauth2/v2/auth", `Google's sign-in page: ${authorization}`);
      t.check(authorization.searchParams.get("code_challenge_method") === "S256", "a proof key is asked for");
      t.check(!authorization.href.includes("yt-secret"), "the client secret stays in the program");
      const back = new URL(authorization.searchParams.get("redirect_uri"));
      back.searchParams.set("state", authorization.searchParams.get("state"));
      back.searchParams.set("code", "4/granted");
      const landing = await browse(back.href);
      t.check(landing.status === 200 && landing.text.includes("YouTube is connected to Corvalith."),
        `the browser's page: ${landing.status} ${landing.text}`);
      await page.locator("#notices").getByText("YouTube is connected").waitFor();
      await card.getByText("Ada on YouTube").waitFor();

      const accounts = (await t.call("GET", "/accounts", undefined, host.token, host)).body;
      t.check(accounts.map((a) => a.platform).join(",") === "twitch,youtube", `both accounts: ${JSON.stringify(accounts)}`);
      t.check(!JSON.stringify(accounts).includes("access"), "no token in the answer");
      t.check(asked.includes("POST /token") && asked.includes("GET /oauth2/validate"), `asked: ${asked.join(", ")}`);
      await t.look(page, "home-accounts-connected");
    } finally {
      platform.closeAllConnections?.();
      await new Promise((resolve) => platform.close(resolve));
      fs.rmSync(certificate.dir, { recursive: true, force: true });
    }
  },
};
