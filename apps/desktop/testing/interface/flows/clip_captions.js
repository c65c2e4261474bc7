// The OBS page's voice settings and a saved clip's captions, on a program of its
// own whose home is a fresh folder, so the clips folder it picks is the test's.
// Speech recognition isn't available here: the voice settings are kept, and the
// captions job ends by saying that no captions could be made.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");

module.exports = {
  async "voice and clip captions"(t) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "corvalith-captions-home-"));
    try {
      const host = await t.ownHost({ HOME: home });
      const listed = (await t.call("GET", "/clips", undefined, host.token, host)).body;
      const folder = listed.folder;
      t.check(folder.startsWith(host.home) || folder.startsWith(home), `the clips folder is the test's: ${folder}`);
      fs.mkdirSync(folder, { recursive: true });
      execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
        "anullsrc=r=8000:cl=mono", "-t", "2", "-c:a", "aac", path.join(folder, "Talk 1.mp4")]);

      const allow = [[/^GET \/api\/v1\/obs\/(scenes|inputs|stream)$/, 422]];
      const page = await t.open("obs", { host, allow });
      await t.ready(page, "obs");

      const voice = page.locator("#voice");
      await voice.getByText("Speech recognition isn't available on this system").waitFor();
      await voice.getByLabel("Spoken Studio commands").check();
      await voice.getByLabel("Keep the day's transcript of the live captions").check();
      await voice.getByRole("button", { name: "Save" }).click();
      await voice.getByText("Voice settings are saved.").waitFor();
      const saved = (await t.call("GET", "/obs/switcher", undefined, host.token, host)).body;
      t.check(saved.voice_commands === true && saved.keep_transcript === true && saved.clip_by_voice === false,
        `saved: ${JSON.stringify(saved)}`);

      const clip = page.locator("[data-clip='Talk 1.mp4']");
      await clip.getByRole("button", { name: "Make captions" }).click();
      await clip.getByText("No captions could be made: nothing was said, or no speech model is downloaded.").waitFor();
      await clip.getByText("Download a speech model in Settings, Studio, then try again.").waitFor();
      t.check(!fs.existsSync(path.join(folder, "Talk 1.srt")), "no captions file was written");
      await t.look(page, "voice-and-clip-captions");
    } finally {
      fs.rmSync(home, { recursive: true, force: true });
    }
  },
};
