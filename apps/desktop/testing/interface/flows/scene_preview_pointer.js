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
      const transform = {
        x: 800, y: 400, rotation: 0, scale_x: 1, scale_y: 1, alignment: 5, bounds: "none", bounds_alignment: 0,
        bounds_width: 0, bounds_height: 0, crop_left: 0, crop_top: 0, crop_right: 0, crop_bottom: 0, width: 400,
        height: 200,
      };
      const seen = [];
      window.fetch = async (url, init) => {
        const path = new URL(url).pathname.replace("/api/v1", "");
        // Only the preview's calls: the page beneath may ask for its own.
        if (path.startsWith("/studio/engine/")) seen.push(`${init.method} ${path}${init.body ? " " + init.body : ""}`);
        const answer = init.method === "GET" ? JSON.stringify(path.endsWith("/transform") ? transform : items)
          : path.endsWith("/box") || path.endsWith("/transform") ? JSON.stringify(items[0]) : "";
        return new Response(answer || null, { status: answer ? 200 : 204, headers: { "Content-Type": "application/json" } });
      };
      const { previewPointer } = await import("/app/features/scenes/preview_pointer.js");
      const told = [];
      // What the page holds as picked, as the Scenes page keeps it from `picked`.
      let selected = null;
      // A 1920 x 1080 canvas in a 480 x 300 box at (100, 50): a quarter page pixel a canvas pixel, 15 above and below.
      const handle = previewPointer({
        where: () => ({ box: { x: 100, y: 50, w: 480, h: 300 }, canvas: { width: 1920, height: 1080 }, scene: "Main",
          frames: false, selected }),
        picked: (scene, id) => {
          selected = id;
          told.push(`picked ${scene} ${id}`);
        },
        moved: (scene) => told.push(`moved ${scene}`),
        failed: (e) => told.push(`failed ${e.message}`),
      });
      const report = (kind, x, y, buttons = 0, button = 0, shift = false) =>
        handle({ kind, button, buttons, x, y, dx: 0, dy: 0, shift, ctrl: false, alt: false });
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
      // The small item picked again: its corners and edges resize it, the handle 24 page
      // pixels above its top edge turns it. It spans (300, 165) to (400, 215) on the page.
      seen.push("-- corner");
      report("down", 325, 190, 1);
      report("up", 325, 190, 0);
      await settle();
      report("move", 400, 215);
      await settle();
      report("down", 400, 215, 1);
      await settle();
      report("move", 425, 215, 1);
      await settle();
      report("move", 425, 225, 1, 0, true);
      await settle();
      report("up", 425, 225, 0, 0, true);
      await settle();
      seen.push("-- edge");
      report("down", 300, 190, 1);
      await settle();
      report("move", 290, 200, 1);
      await settle();
      report("up", 290, 200, 0);
      await settle();
      seen.push("-- turn");
      report("move", 350, 141);
      await settle();
      report("down", 350, 141, 1);
      await settle();
      report("move", 400, 190, 1);
      await settle();
      report("up", 400, 190, 0);
      await settle();
      // The locked backdrop's corner: the press picks it and nothing moves.
      seen.push("-- locked");
      report("down", 110, 75, 1);
      report("up", 110, 75, 0);
      await settle();
      report("down", 580, 335, 1);
      await settle();
      report("move", 560, 320, 1);
      await settle();
      report("up", 560, 320, 0);
      await settle();
      return { seen, told };
    });
    const turned = {
      x: 1100, y: 300, rotation: 90, scale_x: 1, scale_y: 1, alignment: 5, bounds: "none", bounds_alignment: 0,
      bounds_width: 0, bounds_height: 0, crop_left: 0, crop_top: 0, crop_right: 0, crop_bottom: 0, width: 400,
      height: 200,
    };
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
      // With an item picked, a press beside the picture looks for its handles.
      "-- letterbox",
      "GET /studio/engine/scenes/Main/items",
      "-- leave",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/cursor {"cursor":"move"}',
      'PUT /studio/engine/preview/cursor {"cursor":"default"}',
      // The corner keeps the item's shape until Shift frees it; the release saves.
      "-- corner",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/selection {"scene":"Main","id":2,"frames":false,"guides":true}',
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/cursor {"cursor":"nwse-resize"}',
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/scenes/Main/items/2/box {"x":800,"y":400,"w":500,"h":250,"save":false}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":800,"y":400,"w":500,"h":240,"save":false}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":800,"y":400,"w":500,"h":240,"save":true}',
      // The left edge: the width alone, the right side staying.
      "-- edge",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/scenes/Main/items/2/box {"x":760,"y":400,"w":440,"h":200,"save":false}',
      'PUT /studio/engine/scenes/Main/items/2/box {"x":760,"y":400,"w":440,"h":200,"save":true}',
      // A quarter turn about the middle (1000, 500): the top-left corner goes to (1100, 300).
      "-- turn",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/cursor {"cursor":"crosshair"}',
      "GET /studio/engine/scenes/Main/items",
      "GET /studio/engine/scenes/Main/items/2/transform",
      `PUT /studio/engine/scenes/Main/items/2/transform ${JSON.stringify(turned)}`,
      `PUT /studio/engine/scenes/Main/items/2/transform ${JSON.stringify(turned)}`,
      "-- locked",
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/selection {"scene":"Main","id":1,"frames":false,"guides":true}',
      "GET /studio/engine/scenes/Main/items",
      'PUT /studio/engine/preview/selection {"scene":"Main","id":1,"frames":false,"guides":true}',
    ];
    t.check(JSON.stringify(asked.seen) === JSON.stringify(want), `what the page asked: ${JSON.stringify(asked.seen, null, 1)}`);
    const told = ["picked Main 2", "moved Main", "picked Main 1", "picked Main 2", "moved Main", "moved Main",
      "moved Main", "picked Main 1", "picked Main 1"];
    t.check(JSON.stringify(asked.told) === JSON.stringify(told),
      `what the page was told: ${JSON.stringify(asked.told)}`);
  },

  async "the preview's turning handle turns a group's member in the group's pixels"(t) {
    const page = await t.open("home");
    await t.ready(page, "home");
    const sent = await page.evaluate(async () => {
      const item = (id, frame, children = []) => ({
        id, name: `Item ${id}`, kind: children.length ? "group" : "color_source_v3", visible: true, show: "both",
        locked: false, audio: false, group: children.length > 0, blend: "normal", scale_filter: "off",
        srgb_off: false, frame, children, show_transition: null, hide_transition: null, deinterlace: null,
        top_field_first: false, media: false, own_filters: false,
      });
      // A 500 x 300 group drawn twice its size at (100, 50); its 100 x 50 member at (100, 100) in it.
      const items = [item(3, [1000, 0, 0, 600, 100, 50], [item(4, [200, 0, 0, 100, 300, 250])])];
      const place = (x, y, width, height) => ({
        x, y, rotation: 0, scale_x: 1, scale_y: 1, alignment: 5, bounds: "none", bounds_alignment: 0,
        bounds_width: 0, bounds_height: 0, crop_left: 0, crop_top: 0, crop_right: 0, crop_bottom: 0, width, height,
      });
      const transforms = { 3: place(100, 50, 500, 300), 4: place(100, 100, 100, 50) };
      const seen = [];
      window.fetch = async (url, init) => {
        const path = new URL(url).pathname.replace("/api/v1", "");
        if (init.method === "PUT") seen.push(`${path} ${init.body}`);
        const id = path.match(/items\/(\d+)\/transform$/)?.[1];
        const answer = init.method !== "GET" ? JSON.stringify(items[0].children[0])
          : JSON.stringify(id ? transforms[id] : items);
        return new Response(answer, { status: 200, headers: { "Content-Type": "application/json" } });
      };
      const { previewPointer } = await import("/app/features/scenes/preview_pointer.js");
      // The member picked; the canvas a quarter page pixel a canvas pixel, 15 below the box's top.
      const handle = previewPointer({
        where: () => ({ box: { x: 100, y: 50, w: 480, h: 300 }, canvas: { width: 1920, height: 1080 }, scene: "Main",
          frames: false, selected: 4 }),
        picked: () => {}, moved: () => {}, failed: (e) => seen.push(`failed ${e.message}`),
      });
      const report = (kind, x, y, buttons = 0) =>
        handle({ kind, button: 0, buttons, x, y, dx: 0, dy: 0, shift: false, ctrl: false, alt: false });
      const settle = () => new Promise((done) => setTimeout(done, 50));
      // The turning handle 96 canvas pixels above the member's top edge, (400, 154), pulled
      // round to the right of its middle, (500, 300).
      report("down", 200, 103.5, 1);
      await settle();
      report("move", 225, 140, 1);
      await settle();
      report("up", 225, 140, 0);
      await settle();
      return seen;
    });
    const last = sent.at(-1) ?? "";
    const body = JSON.parse(last.slice(last.indexOf(" ") + 1) || "null");
    t.check(last.startsWith("/studio/engine/scenes/Main/items/4/transform ") && body?.rotation === 90 &&
      body.x === 175 && body.y === 75 && body.scale_x === 1, `the member's turn: ${sent.join(" | ")}`);
  },

  async "the preview's handles resize and turn an item along its own sides"(t) {
    const page = await t.open("home");
    await t.ready(page, "home");
    const wrong = await page.evaluate(async () => {
      const h = await import("/app/features/scenes/preview_handles.js");
      // 400 x 200 at (800, 400); the same turned a quarter clockwise about its middle; and
      // flipped left to right (its first pixel column drawn on the right).
      const plain = [400, 0, 0, 200, 800, 400];
      const turned = [0, 400, -200, 0, 1100, 300];
      const flipped = [-400, 0, 0, 200, 1200, 400];
      const cases = [
        ["bottom-right, shape kept", plain, { u: 1, v: 1 }, [100, 0], true, [800, 400, 500, 250]],
        ["bottom-right, free", plain, { u: 1, v: 1 }, [100, 40], false, [800, 400, 500, 240]],
        ["top-left, shape kept: the larger change leads", plain, { u: 0, v: 0 }, [-100, -10], true,
          [700, 350, 500, 250]],
        ["top-left, free", plain, { u: 0, v: 0 }, [-100, -10], false, [700, 390, 500, 210]],
        ["top edge: the height alone, whatever the shape", plain, { u: 0.5, v: 0 }, [30, -50], true,
          [800, 350, 400, 250]],
        ["right edge", plain, { u: 1, v: 0.5 }, [40, 999], false, [800, 400, 440, 200]],
        ["past the opposite corner: a pixel", plain, { u: 1, v: 1 }, [-1000, -1000], false, [800, 400, 1, 1]],
        ["past it with the shape kept: a pixel on the short side", plain, { u: 1, v: 1 }, [-1000, -1000], true,
          [800, 400, 2, 1]],
        ["turned, bottom-right pulled down the screen: along its top edge", turned, { u: 1, v: 1 }, [0, 100], true,
          [1100, 300, 500, 250]],
        ["turned, right edge", turned, { u: 1, v: 0.5 }, [-20, 40], false, [1100, 300, 440, 200]],
        ["turned, left edge: the far side stays", turned, { u: 0, v: 0.5 }, [0, -40], false, [1100, 260, 440, 200]],
        ["flipped, the handle on its left", flipped, { u: 1, v: 0.5 }, [-100, 0], false, [1200, 400, 500, 200]],
      ];
      const out = [];
      const close = (a, b) => a.length === b.length && a.every((n, i) => Math.abs(n - b[i]) < 1e-9);
      for (const [name, frame, handle, [dx, dy], keep, want] of cases) {
        const from = { x: 900, y: 500 };
        const b = h.resizedBox(frame, handle, from, { x: from.x + dx, y: from.y + dy }, keep);
        const got = [b.x, b.y, b.w, b.h];
        if (!close(got, want)) out.push(`${name}: ${JSON.stringify(got)}`);
      }
      // Turning: about the middle whatever point the transform holds; the angle wraps.
      const base = { x: 800, y: 400, rotation: 0, alignment: 5, scale_x: 1, scale_y: 1 };
      const turns = [
        ["a quarter from the handle", plain, base, [1000, 304], [1200, 500], [90, 1100, 300]],
        ["held at its middle", plain, { ...base, x: 1000, y: 500, alignment: 0 }, [1000, 304], [1200, 500],
          [90, 1000, 500]],
        ["past 360", plain, { ...base, rotation: 350 }, [1200, 500], [1000, 700], [80, 1100, 300]],
      ];
      for (const [name, frame, transform, [fx, fy], [tx, ty], want] of turns) {
        const r = h.turnedTransform(frame, transform, { x: fx, y: fy }, { x: tx, y: ty });
        if (!close([r.rotation, r.x, r.y], want) || r.scale_x !== 1) out.push(`turn ${name}: ${JSON.stringify(r)}`);
      }
      // In a group: a 500 x 300 group drawn twice its size at (100, 50), and the same
      // mirrored; its 100 x 50 member placed at (100, 100) in the group's pixels turns a
      // quarter about its middle, (150, 125) in the group, whichever way the group is drawn.
      const group = { width: 500, height: 300, crop_left: 0, crop_top: 0, crop_right: 0, crop_bottom: 0 };
      const inGroup = [
        ["in a group", [1000, 0, 0, 600, 100, 50], [200, 0, 0, 100, 300, 250], [400, 200], [500, 300]],
        ["in a mirrored group", [-1000, 0, 0, 600, 1100, 50], [-200, 0, 0, 100, 900, 250], [800, 200], [700, 300]],
      ];
      for (const [name, groupFrame, frame, [fx, fy], [tx, ty]] of inGroup) {
        const r = h.turnedInGroup(frame, { ...base, x: 100, y: 100 }, { x: fx, y: fy }, { x: tx, y: ty }, groupFrame,
          group);
        if (!r || !close([r.rotation, r.x, r.y], [90, 175, 75])) out.push(`turn ${name}: ${JSON.stringify(r)}`);
      }
      if (h.turnedInGroup([200, 0, 0, 100, 300, 250], base, { x: 0, y: 0 }, { x: 1, y: 1 }, [0, 0, 0, 0, 0, 0], group)
        !== null) out.push("turn in a group without area: not none");
      // Finding handles: the turning one sits off the turned item's top edge, to the right.
      const found = [
        ["plain corner", plain, [1203, 598], { u: 1, v: 1 }],
        ["plain turning handle", plain, [1000, 300], { turn: true }],
        ["turned turning handle", turned, [1196, 503], { turn: true }],
        ["a whole-canvas item's turning handle, on it", [1920, 0, 0, 1080, 0, 0], [960, 90], { turn: true }],
        ["nothing between", plain, [1000, 500], null],
        ["the nearest on an item smaller than the reach", [10, 0, 0, 10, 0, 0], [9, 8], { u: 1, v: 1 }],
      ];
      for (const [name, frame, [x, y], want] of found) {
        const got = h.handleAt(frame, { x, y }, 24, 96, { width: 1920, height: 1080 });
        if (JSON.stringify(got) !== JSON.stringify(want)) out.push(`find ${name}: ${JSON.stringify(got)}`);
      }
      const cursors = [
        [plain, { u: 1, v: 1 }, "nwse-resize"], [plain, { u: 1, v: 0 }, "nesw-resize"],
        [plain, { u: 0.5, v: 0 }, "ns-resize"], [turned, { u: 1, v: 0.5 }, "ns-resize"],
        [turned, { u: 0.5, v: 0 }, "ew-resize"], [plain, { turn: true }, "crosshair"],
      ];
      for (const [frame, handle, want] of cursors) {
        const got = h.handleCursor(frame, handle);
        if (got !== want) out.push(`cursor ${JSON.stringify(handle)}: ${got}`);
      }
      return out;
    });
    t.check(wrong.length === 0, `the handles' geometry: ${wrong.join("; ")}`);
  },
};
