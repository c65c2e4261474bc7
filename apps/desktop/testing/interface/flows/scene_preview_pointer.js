// The Scenes page's handler of the pointer over the desktop's preview: the
// reports `window.__corvalithPreviewInput` gets, in page pixels. The Studio's
// answers come from a stand-in `fetch` in the page, which keeps what the page asked.
"use strict";

module.exports = {
  async "the preview's pointer picks, drags and shows the cursor"(t) {
    const page = await t.open("home");
    await t.ready(page, "home");
    const asked = await page.evaluate(async () => {
      const item = (id, frame, locked = false) => ({
        id, name: `Item ${id}`, kind: "color_source_v3", visible: true, show: "both", locked, audio: false,
        group: false, blend: "normal", scale_filter: "off", srgb_off: false, frame, children: [],
        show_transition: null, hide_transition: null, deinterlace: null, top_field_first: false, media: false,
        own_filters: false,
      });
      // Top first: a small item over the whole-canvas backdrop, which is locked.
      const items = [item(2, [400, 0, 0, 200, 800, 400]), item(1, [1920, 0, 0, 1080, 0, 0], true)];
      const seen = [];
      window.fetch = async (url, init) => {
        const path = new URL(url).pathname.replace("/api/v1", "");
        // Only the preview's calls: the page beneath may ask for its own.
        if (path.startsWith("/studio/engine/")) seen.push(`${init.method} ${path}${init.body ? " " + init.body : ""}`);
        const answer = init.method === "GET" ? JSON.stringify(items) : path.endsWith("/box") ? JSON.stringify(items[0]) : "";
        return new Response(answer || null, { status: answer ? 200 : 204, headers: { "Content-Type": "application/json" } });
      };
      const { previewPointer } = await import("/app/features/scenes/preview_pointer.js");
      const told = [];
      // A 1920 x 1080 canvas in a 480 x 300 box at (100, 50): a quarter page pixel a canvas pixel, 15 above and below.
      const handle = previewPointer({
        where: () => ({ box: { x: 100, y: 50, w: 480, h: 300 }, canvas: { width: 1920, height: 1080 }, scene: "Main",
          frames: false }),
        picked: (scene, id) => told.push(`picked ${scene} ${id}`),
        moved: (scene) => told.push(`moved ${scene}`),
        failed: (e) => told.push(`failed ${e.message}`),
      });
      const report = (kind, x, y, buttons = 0, button = 0) =>
        handle({ kind, button, buttons, x, y, dx: 0, dy: 0, shift: false, ctrl: false, alt: false });
      const settle = () => new Promise((done) => setTimeout(done, 50));
      // Over the small item (canvas 900, 500), then over the locked backdrop, then out.
      report("move", 325, 190);
      await settle();
      report("move", 110, 75);
      await settle();
      seen.push("-- drag");
      report("down", 325, 190, 1);
      await settle();
      report("move", 337.5, 190, 1);
      report("move", 350, 202.5, 1);
      await settle();
      report("up", 350, 202.5, 0);
      await settle();
      seen.push("-- backdrop");
      report("down", 110, 75, 1);
      report("move", 150, 75, 1);
      report("up", 150, 75, 0);
      await settle();
      seen.push("-- letterbox");
      report("down", 300, 55, 1);
      report("up", 300, 55, 0);
      await settle();
      seen.push("-- leave");
      report("move", 325, 190);
      await settle();
      report("leave", 100, 50);
      await settle();
      return { seen, told };
    });
    const want = [
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/cursor {"cursor":"move"}',
      'PUT /studio/engine/preview/cursor {"cursor":"default"}',
      "-- drag",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/selection {"scene":"Main","id":2,"frames":false,"guides":true}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":850,"y":400,"w":400,"h":200,"save":false}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":900,"y":450,"w":400,"h":200,"save":false}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":900,"y":450,"w":400,"h":200,"save":true}',
      "-- backdrop",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/selection {"scene":"Main","id":1,"frames":false,"guides":true}',
      "-- letterbox",
      "-- leave",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/cursor {"cursor":"move"}',
      'PUT /studio/engine/preview/cursor {"cursor":"default"}',
    ];
    t.check(JSON.stringify(asked.seen) === JSON.stringify(want), `what the page asked: ${JSON.stringify(asked.seen, null, 1)}`);
    t.check(JSON.stringify(asked.told) === JSON.stringify(["picked Main 2", "moved Main", "picked Main 1"]),
      `what the page was told: ${JSON.stringify(asked.told)}`);
  },
};
