// The pointer over the Studio's preview, as the desktop reports it to
// `window.__corvalithPreviewInput` in page pixels: a press picks the item under
// it (or nothing), a drag moves the picked item on the canvas, a drag of one of
// the picked item's handles resizes or turns it, sending the changing box
// unsaved while the drag lasts and the last one saved, and the cursor shows what
// a press would do.
import { call } from "../../lib/api.js";
import { handleAt, handleCursor, isCorner, resizedBox, turnedInGroup, turnedTransform } from "./preview_handles.js";
import { itemBox } from "./item_box.js";

// In page pixels: how far from a handle's middle a press takes it (the view draws
// them 8 across), and how far above the top edge the turning handle sits.
const handleReach = 6;
const turnLift = 24;

// The canvas point under a page point, for a canvas drawn as large as it fits,
// centred, into the page box; none outside the picture unless `anywhere`.
export function canvasPoint(box, canvas, x, y, anywhere = false) {
  if (!box || !canvas || canvas.width < 1 || canvas.height < 1) return null;
  const s = Math.min(box.w / canvas.width, box.h / canvas.height);
  if (!(s > 0)) return null;
  const left = box.x + (box.w - canvas.width * s) / 2;
  const top = box.y + (box.h - canvas.height * s) / 2;
  const p = { x: (x - left) / s, y: (y - top) / s };
  if (!anywhere && (p.x < 0 || p.y < 0 || p.x > canvas.width || p.y > canvas.height)) return null;
  return p;
}

// The topmost shown item whose frame holds the canvas point; a group is taken whole.
export function itemAt(items, p) {
  for (const item of items ?? []) {
    if (!item.visible) continue;
    const [wx, wy, hx, hy, x, y] = item.frame.map((n) => n ?? 0);
    const det = wx * hy - wy * hx;
    if (det === 0) continue;
    const u = ((p.x - x) * hy - (p.y - y) * hx) / det;
    const v = (wx * (p.y - y) - wy * (p.x - x)) / det;
    if (u >= 0 && u <= 1 && v >= 0 && v <= 1) return item;
  }
  return null;
}

// The picked item among the listed ones, with the group it sits in, if any.
function pickedIn(items, id) {
  for (const item of items ?? []) {
    if (item.id === id) return { item, group: null };
    for (const child of item.children ?? []) {
      if (child.id === id) return { item: child, group: item };
    }
  }
  return null;
}

// The handle of the picked item under the point: only a shown, unlocked item has
// working handles.
function gripAt(items, here) {
  if (here.selected === null || here.selected === undefined) return null;
  const found = pickedIn(items, here.selected);
  if (!found || !found.item.visible || found.item.locked) return null;
  const k = Math.min(here.box.w / here.canvas.width, here.box.h / here.canvas.height);
  const handle = handleAt(found.item.frame, here.p, handleReach / k, turnLift / k, here.canvas);
  if (!handle) return null;
  return { item: found.item, group: found.group, handle };
}

const inCanvas = (p, canvas) => p.x >= 0 && p.y >= 0 && p.x <= canvas.width && p.y <= canvas.height;

// The page's handler of the reports; `where()` gives the preview's page box, the
// canvas size, the scene it shows and the id picked in it (`selected`, none when
// nothing is), `picked(scene, id)` and `moved(scene)` tell the page after a pick
// and after a drag was saved.
export function previewPointer({ where, picked, moved, failed }) {
  let drag = null;
  let cursor = "default";
  let sending = null;
  let next = null;

  const showCursor = (name) => {
    if (name === cursor) return;
    cursor = name;
    call("setPreviewCursor", { body: { cursor: name } }).catch(() => {});
  };
  // One change at a time on the way; the newest waiting one goes next.
  const send = (op, scene, id, body) => {
    next = { op, params: { scene, id }, body };
    if (sending) return sending;
    sending = (async () => {
      while (next) {
        const { op: name, params, body: sent } = next;
        next = null;
        await call(name, { params, body: sent });
      }
    })().finally(() => { sending = null; });
    return sending;
  };
  const at = (e) => {
    const now = where();
    if (!now) return null;
    const p = canvasPoint(now.box, now.canvas, e.x, e.y, true);
    return p ? { ...now, p } : null;
  };

  const down = async (e) => {
    const here = at(e);
    if (!here) return;
    const hasPick = here.selected !== null && here.selected !== undefined;
    if (!inCanvas(here.p, here.canvas) && !hasPick) return;
    const items = await call("listSceneItems", { params: { scene: here.scene } });
    const grip = gripAt(items, here);
    if (grip) {
      const { item, group, handle } = grip;
      const read = (id) => call("readItemTransform", { params: { scene: here.scene, id } });
      const [transform, groupTransform] = handle.turn
        ? await Promise.all([read(item.id), group ? read(group.id) : null]) : [null, null];
      // A release before the answers came ends the press without a drag.
      if (pressed) {
        drag = { scene: here.scene, id: item.id, from: here.p, frame: item.frame, handle, transform, moved: false,
          group: group ? { frame: group.frame, transform: groupTransform } : null };
      }
      return;
    }
    if (!inCanvas(here.p, here.canvas)) return;
    const item = itemAt(items, here.p);
    const body = item ? { scene: here.scene, id: item.id, frames: here.frames, guides: true }
      : { scene: here.scene, frames: here.frames };
    await call("pickInPreview", { body });
    picked(here.scene, item ? item.id : null);
    if (pressed && item && !item.locked) {
      drag = { scene: here.scene, id: item.id, from: here.p, box: itemBox(item), moved: false };
    }
  };
  const dragTo = (held, e, save) => {
    const here = at(e);
    if (!here || here.scene !== held.scene) return null;
    const dx = here.p.x - held.from.x;
    const dy = here.p.y - held.from.y;
    if (!save && dx === 0 && dy === 0) return null;
    held.moved = true;
    const { scene, id, box, handle } = held;
    if (!handle) return send("placeSceneItem", scene, id, { x: box.x + dx, y: box.y + dy, w: box.w, h: box.h, save });
    if (handle.turn) {
      const { group } = held;
      const turned = group ? turnedInGroup(held.frame, held.transform, held.from, here.p, group.frame, group.transform)
        : turnedTransform(held.frame, held.transform, held.from, here.p);
      return turned ? send("placeItemTransform", scene, id, turned) : null;
    }
    // Shift frees a corner from the item's shape.
    const sized = resizedBox(held.frame, handle, held.from, here.p, isCorner(handle) && !e.shift);
    return sized ? send("placeSceneItem", scene, id, { ...sized, save }) : null;
  };
  let hoverItems = null;
  const hover = async (e) => {
    const here = at(e);
    if (!here) return showCursor("default");
    const hasPick = here.selected !== null && here.selected !== undefined;
    if (!inCanvas(here.p, here.canvas) && !hasPick) return showCursor("default");
    // One read of the items for the moves that come while it is on the way.
    if (!hoverItems || hoverItems.scene !== here.scene) {
      hoverItems = { scene: here.scene, list: call("listSceneItems", { params: { scene: here.scene } }) };
    }
    const asked = hoverItems;
    const list = await asked.list.catch((e) => {
      if (hoverItems === asked) hoverItems = null;
      throw e;
    });
    const grip = gripAt(list, here);
    if (grip) return showCursor(handleCursor(grip.item.frame, grip.handle));
    const item = inCanvas(here.p, here.canvas) ? itemAt(list, here.p) : null;
    showCursor(item && !item.locked ? "move" : "default");
  };
  const run = (work) => Promise.resolve().then(work).catch(failed);
  let pressed = false;

  return (e) => {
    if (!e || typeof e.kind !== "string") return;
    if (e.kind === "down" && e.button === 0) {
      pressed = true;
      drag = null;
      hoverItems = null;
      run(() => down(e));
    } else if (e.kind === "move" && (e.buttons & 1) !== 0) {
      const held = drag;
      if (held) run(() => dragTo(held, e, false));
    } else if (e.kind === "move") {
      // Only the cursor rides on it: a failed read leaves the cursor as it was.
      hover(e).catch(() => {});
    } else if (e.kind === "up" && e.button === 0) {
      pressed = false;
      const held = drag;
      drag = null;
      if (held?.moved) {
        run(async () => {
          await dragTo(held, e, true);
          hoverItems = null;
          moved(held.scene);
        });
      }
    } else if (e.kind === "leave") {
      showCursor("default");
    }
  };
}
