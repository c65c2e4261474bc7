// The Scenes page on a started Studio: the scene list (one moved, put on air,
// removed), Studio Mode's transition and its options, and an item cropped,
// restacked, put in a group and taken out, deinterlaced, given filters on its
// source and on its own list, and another source's filters pasted onto it; each
// refusal shown beside its field.
"use strict";

const enc = encodeURIComponent;

module.exports = {
  async "scene list and item arrangement"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    t.check((await api("POST", "/studio/engine/start", {})).status === 200, "the Studio starts");
    const add = async (name, color) => {
      const r = await api("POST", "/studio/engine/scenes/Main/items", { kind: "color_source", name, settings: { color } });
      t.check(r.status < 300, `${name} is added (${r.status})`);
      return r.body?.item?.id ?? r.body?.id;
    };
    await add("Blue", 4294901760);
    await add("Red", 4278190335);
    const green = await add("Green", 4278255360);
    t.check((await api("POST", "/studio/engine/scenes/Main/items", { group: "Pair", items: [green] })).status < 300,
      "Green is put in a group");
    for (const name of ["Second", "Third"]) {
      t.check((await api("POST", "/studio/engine/scenes", { name })).status === 201, `${name} is made`);
    }
    const scenes = async () => (await api("GET", "/studio/engine/scenes")).body;
    const itemsOf = async () => (await api("GET", "/studio/engine/scenes/Main/items")).body;

    const page = await t.open("scenes", {
      host,
      allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404],
        [/^PUT \/api\/v1\/studio\/engine\/scenes\/Main\/items\/\d+\/(crop|order)$/, 400],
        [/^PUT \/api\/v1\/studio\/engine\/sources\/Blue\/deinterlace$/, 422],
        [/^POST \/api\/v1\/studio\/engine\/sources\/Blue\/filters$/, 409],
        // A group's source lists no choices of its own.
        [/^GET \/api\/v1\/studio\/engine\/sources\/Pair\/options$/, 422]],
    });
    await t.ready(page, "scenes");

    // The scene list: Second a place down, then on air; Third removed.
    const list = page.locator("#scene-list");
    await list.getByRole("button", { name: "Move Second down" }).click();
    await list.getByText("Second is number 3 in the list.").waitFor();
    t.check(JSON.stringify((await scenes()).scenes.map((e) => e.name)) === '["Main","Third","Second"]',
      "Second is last in the Studio's list");
    await list.getByRole("button", { name: "Put on air: Second" }).click();
    await list.getByText("Second is on air.").waitFor();
    await list.locator('li[data-scene="Second"]').getByText("On air", { exact: true }).waitFor();
    t.check((await scenes()).current === "Second", "the Studio has Second on air");
    await list.getByRole("button", { name: "Remove Third" }).click();
    await list.getByRole("button", { name: "Remove it" }).click();
    await list.getByText("Third is removed.").waitFor();
    t.check(!(await scenes()).scenes.some((e) => e.name === "Third"), "Third is gone from the Studio");
    await t.look(page, "scenes-list");

    // Studio Mode: Main in the preview goes on air with a cut; Second takes the preview.
    const program = page.locator("#scene-program");
    await program.getByRole("button", { name: "Turn Studio Mode on" }).click();
    await program.getByLabel("Preview").selectOption("Main");
    await program.getByRole("button", { name: "Show in the preview" }).click();
    await program.getByText("The preview shows Main.").waitFor();
    await program.getByLabel("Transition to use").selectOption("cut_transition");
    await program.getByRole("button", { name: "Transition to the preview" }).click();
    await program.getByText("Main went on air; Second is in the preview.").waitFor();
    const after = await scenes();
    t.check(after.current === "Main" && after.preview === "Second", `program and preview changed places (${after.current}, ${after.preview})`);
    // Its options: each change sends all four; the sources' copy is offered only with the scene's.
    const options = program.locator("#studio-mode-options");
    await options.getByLabel("Swap after a transition").uncheck();
    await options.getByLabel("Copy the scene on air").uncheck();
    await options.getByLabel("Copy its sources too").waitFor({ state: "detached" });
    const kept = (await scenes()).studio_options;
    t.check(kept?.swap === false && kept?.duplicate_scene === false && kept?.double_click === false,
      `the Studio keeps the options (${JSON.stringify(kept)})`);
    await t.look(page, "scenes-studio-mode");
    await program.getByRole("button", { name: "Turn Studio Mode off" }).click();
    await program.getByText("Studio Mode is off.").waitFor();

    const which = page.getByRole("form", { name: "Which scene" });
    await which.getByLabel("Scene").selectOption("Main");
    await which.getByRole("button", { name: "Show its items" }).click();
    await page.getByRole("heading", { name: "Items of Main" }).waitFor();
    const items = page.locator("#scene-items");
    const row = (name) => items.locator("li[data-item]").filter({ has: page.locator("strong", { hasText: new RegExp(`^${name}$`) }) });
    const blue = row("Blue");
    await blue.getByRole("button", { name: "Details" }).click();
    const details = blue.locator("[data-details]");

    // Crop: a side past the limit is refused beside the first side; then 10 pixels off the left.
    const crop = details.getByRole("form", { name: "Crop Blue" });
    await crop.getByLabel("Left").fill("200000");
    await crop.getByRole("button", { name: "Crop" }).click();
    await crop.getByText("crop: left, top, right, bottom, 0 to 100000 pixels.").waitFor();
    await crop.getByLabel("Left").fill("10");
    await crop.getByRole("button", { name: "Crop" }).click();
    await crop.getByText("Blue is cropped.").waitFor();
    const blueId = Number(await blue.getAttribute("data-item"));
    const transform = (await api("GET", `/studio/engine/scenes/Main/items/${blueId}/transform`)).body;
    t.check(transform.crop_left === 10 && transform.crop_right === 0, `the crop is kept (${transform.crop_left})`);

    // Its place in the list, counted from the top.
    const order = details.getByRole("form", { name: "Place of Blue in the list" });
    await order.getByLabel("Place from the top").fill("10001");
    await order.getByRole("button", { name: "Put it there" }).click();
    await order.getByText("to: a place in the list, 0 to 10000.").waitFor();
    await order.getByLabel("Place from the top").fill("0");
    await order.getByRole("button", { name: "Put it there" }).click();
    await page.waitForFunction(() => document.querySelector("#scene-items li[data-item] strong")?.textContent === "Blue");
    t.check((await itemsOf())[0].name === "Blue", "Blue is at the top of the Studio's list");

    // Into the group Pair, and out again from the group's own details.
    await details.getByRole("form", { name: "Group of Blue" }).getByLabel("Group").selectOption({ label: "Pair" });
    await details.getByRole("button", { name: "Put it in the group" }).click();
    await row("Blue").waitFor({ state: "detached" });
    const pair = (await itemsOf()).find((i) => i.name === "Pair");
    t.check(pair?.children?.some((c) => c.name === "Blue"), "Blue is inside Pair");
    await row("Pair").getByRole("button", { name: "Details" }).click();
    await row("Pair").getByRole("button", { name: "Take out of Pair: Blue" }).click();
    await row("Blue").waitFor();
    t.check((await itemsOf()).some((i) => i.name === "Blue"), "Blue is back in the scene's own list");

    const blueAgain = row("Blue");
    if (!(await blueAgain.locator("[data-details]").count())) await blueAgain.getByRole("button", { name: "Details" }).click();
    const open = blueAgain.locator("[data-details]");
    // Out of the group it is a new item of the scene, with an id of its own.
    const ownId = Number(await blueAgain.getAttribute("data-item"));

    // Deinterlacing: the Studio's engine has none; its refusal goes beside the mode.
    const deinterlace = open.getByRole("form", { name: "Deinterlacing of Blue" });
    await deinterlace.getByLabel("Deinterlacing").selectOption("yadif");
    await deinterlace.getByRole("button", { name: "Set the deinterlacing" }).click();
    await deinterlace.getByText("Corvalith's own engine doesn't deinterlace yet.").waitFor();
    await deinterlace.getByLabel("Deinterlacing").selectOption("off");
    await deinterlace.getByRole("button", { name: "Set the deinterlacing" }).click();
    await deinterlace.getByText("Blue isn't deinterlaced.").waitFor();

    // A filter on the source, a second of the same name refused; then one on the item's own list.
    const addFilter = open.getByRole("form", { name: "Add a filter to Blue" });
    await addFilter.getByLabel("Filter kind").selectOption("color_filter_v2");
    await addFilter.getByLabel("Filter name").fill("Warm");
    await addFilter.getByRole("button", { name: "Add to Blue" }).click();
    await open.locator('[data-filter="Warm"]').waitFor();
    await addFilter.getByRole("button", { name: "Add to Blue" }).click();
    await addFilter.getByText('"Blue" already has a filter called "Warm".').waitFor();
    t.check((await api("GET", "/studio/engine/sources/Blue/filters")).body.some((f) => f.name === "Warm"), "Blue has Warm");
    await t.look(page, "scenes-item-arrange");

    // Red's source takes Blue's filters, from the Sources card.
    const redSource = page.locator('#scene-sources li[data-source="Red"]');
    await redSource.getByRole("button", { name: "Filters of Red" }).click();
    const pasteRed = redSource.getByRole("form", { name: "Paste filters onto Red" });
    await pasteRed.getByLabel("Filters of").selectOption("Blue");
    await pasteRed.getByRole("button", { name: "Paste them here" }).click();
    await pasteRed.getByText("The filters of Blue are pasted.").waitFor();
    await redSource.locator('ul[aria-label="Filters of Red"]').getByText("Warm").waitFor();

    // Blue's item with a list of its own: a filter added to it, and Red's pasted onto it.
    await open.getByRole("button", { name: "Give this item its own filters" }).click();
    const own = blueAgain.locator("[data-details]").getByRole("form", { name: "Add a filter to Blue, this item" });
    await own.getByLabel("Filter kind").selectOption("color_filter_v2");
    await own.getByLabel("Filter name").fill("Cool");
    await own.getByRole("button", { name: "Add to this item's own filters" }).click();
    await blueAgain.locator('[data-details] [data-filter="Cool"]').waitFor();
    const ownFilters = async () => (await api("GET", `/studio/engine/scenes/Main/items/${ownId}/filters`)).body.map((f) => f.name);
    t.check((await ownFilters()).includes("Cool"), "the item's own list has Cool");
    t.check(!(await api("GET", "/studio/engine/sources/Blue/filters")).body.some((f) => f.name === "Cool"),
      "the source's list doesn't");
    await t.call("POST", `/studio/engine/sources/${enc("Red")}/filters/Warm/edit`, { do: "disable" }, host.token, host);
    const pasteOwn = blueAgain.locator("[data-details]").getByRole("form", { name: "Paste filters onto Blue" });
    await pasteOwn.getByLabel("Filters of").selectOption("Red");
    await pasteOwn.getByRole("button", { name: "Paste them here" }).click();
    await pasteOwn.getByText("The filters of Red are pasted.").waitFor();
    t.check((await ownFilters()).filter((n) => n.startsWith("Warm")).length >= 2, `Red's Warm joins the item's own (${await ownFilters()})`);
  },

  // Several items placed at once: three ticked, their left edges aligned, then
  // spaced out across between the outermost two; one ticked can do neither.
  async "scene items placed together"(t) {
    const host = await t.ownHost({ CORVALITH_PAGE_HOST_STUDIO: "1" });
    const api = (method, route, body) => t.call(method, route, body, host.token, host);
    t.check((await api("POST", "/studio/engine/start", {})).status === 200, "the Studio starts");
    const boxes = { Blue: [0, 0, 100, 100], Red: [300, 50, 200, 100], Green: [900, 200, 100, 50] };
    const put = async () => {
      const items = (await api("GET", "/studio/engine/scenes/Main/items")).body;
      for (const [name, [x, y, w, h]] of Object.entries(boxes)) {
        const id = items.find((i) => i.name === name).id;
        t.check((await api("PUT", `/studio/engine/scenes/Main/items/${id}/box`, { x, y, w, h, save: true })).status === 200,
          `${name} is placed`);
      }
    };
    for (const name of Object.keys(boxes)) {
      const r = await api("POST", "/studio/engine/scenes/Main/items", { kind: "color_source", name, settings: {} });
      t.check(r.status < 300, `${name} is added (${r.status})`);
    }
    await put();
    const corners = async () => Object.fromEntries((await api("GET", "/studio/engine/scenes/Main/items")).body
      .map((i) => [i.name, [Math.round(i.frame[4]), Math.round(i.frame[5])]]));

    const page = await t.open("scenes", { host, allow: [[/^GET \/api\/v1\/studio\/engine\/clipboard$/, 404]] });
    await t.ready(page, "scenes");
    const together = page.locator("#scene-items-together");
    await together.getByLabel("Blue").check();
    t.check(await together.getByRole("button", { name: "Align the left edges" }).isDisabled(),
      "one item ticked lines nothing up");
    await together.getByLabel("Red").check();
    await together.getByLabel("Green").check();
    await together.getByRole("button", { name: "Align the left edges" }).click();
    await together.getByText("3 items placed.").waitFor();
    let now = await corners();
    t.check(now.Blue[0] === 0 && now.Red[0] === 0 && now.Green[0] === 0 && now.Red[1] === 50,
      `the left edges are in line, the tops kept: ${JSON.stringify(now)}`);
    await t.look(page, "scenes-together");

    await put();
    await page.reload();
    await t.ready(page, "scenes");
    for (const name of Object.keys(boxes)) await together.getByLabel(name).check();
    await together.getByRole("button", { name: "Space out across" }).click();
    await together.getByText("3 items placed.").waitFor();
    now = await corners();
    t.check(now.Blue[0] === 0 && now.Red[0] === 400 && now.Green[0] === 900,
      `the gaps are equal, the outermost kept: ${JSON.stringify(now)}`);
    const history = (await api("GET", "/studio/engine/history")).body;
    t.check(JSON.stringify(history).includes("Space out 3 sources"),
      `the spacing is one undo step: ${JSON.stringify(history).slice(0, 300)}`);
  },
};
