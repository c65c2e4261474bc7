// The handles of the picked item in the preview, as the Studio's view draws them:
// a square on each corner and on each edge's middle, which resize the item, and one
// above the middle of its top edge, which turns it. Everything here is in canvas
// pixels, on the item's frame as the item list gives it (along its top edge, along
// its left edge, its top-left corner), so a turned or flipped item is handled alike.

const partsOf = (frame) => {
  const [wx, wy, hx, hy, x, y] = (frame ?? []).map((n) => n ?? 0);
  return { a: { x: wx, y: wy }, d: { x: hx, y: hy }, o: { x, y } };
};
const at = (o, a, u, d, v) => ({ x: o.x + a.x * u + d.x * v, y: o.y + a.y * u + d.y * v });

// Corners first: at the same distance a corner wins over an edge.
export const resizeHandles = [
  { u: 0, v: 0 }, { u: 1, v: 0 }, { u: 1, v: 1 }, { u: 0, v: 1 },
  { u: 0.5, v: 0 }, { u: 1, v: 0.5 }, { u: 0.5, v: 1 }, { u: 0, v: 0.5 },
];
export const isCorner = (handle) => handle.u !== 0.5 && handle.v !== 0.5;

// Where the turning handle sits: `lift` above the top edge's middle, away from the item;
// when that is off the canvas (an item filling it), as far below, on the item.
export function turnHandlePoint(frame, lift, canvas) {
  const { a, d, o } = partsOf(frame);
  const h = Math.hypot(d.x, d.y);
  if (!(h > 0)) return null;
  const m = at(o, a, 0.5, d, 0);
  const up = { x: m.x - (d.x / h) * lift, y: m.y - (d.y / h) * lift };
  if (up.x >= 0 && up.y >= 0 && up.x <= canvas.width && up.y <= canvas.height) return up;
  return { x: m.x + (d.x / h) * lift, y: m.y + (d.y / h) * lift };
}

// The nearest handle within `reach` of the point (a square, as drawn): a resize handle
// as its fractions of the frame, `{ turn: true }`, or none. On a small item several
// are in reach at once.
export function handleAt(frame, p, reach, lift, canvas) {
  const { a, d, o } = partsOf(frame);
  if (!(Math.hypot(a.x, a.y) > 0 && Math.hypot(d.x, d.y) > 0)) return null;
  const candidates = resizeHandles.map((handle) => [handle, at(o, a, handle.u, d, handle.v)]);
  candidates.push([{ turn: true }, turnHandlePoint(frame, lift, canvas)]);
  let best = null;
  let bestDistance = Infinity;
  for (const [handle, q] of candidates) {
    const distance = Math.max(Math.abs(p.x - q.x), Math.abs(p.y - q.y));
    if (distance <= reach && distance < bestDistance) {
      best = handle;
      bestDistance = distance;
    }
  }
  return best;
}

// The box the route takes after dragging `handle` from `from` to `to`: the handle's side
// follows the pointer along the item's own axes and the opposite side stays; a corner
// keeps the item's shape when `keepAspect`. Never smaller than a pixel either way.
export function resizedBox(frame, handle, from, to, keepAspect) {
  const { a, d, o } = partsOf(frame);
  const w = Math.hypot(a.x, a.y);
  const h = Math.hypot(d.x, d.y);
  if (!(w > 0 && h > 0)) return null;
  const ua = { x: a.x / w, y: a.y / w };
  const ud = { x: d.x / h, y: d.y / h };
  const qx = to.x - from.x;
  const qy = to.y - from.y;
  const du = qx * ua.x + qy * ua.y;
  const dv = qx * ud.x + qy * ud.y;
  let nw = handle.u === 1 ? w + du : handle.u === 0 ? w - du : w;
  let nh = handle.v === 1 ? h + dv : handle.v === 0 ? h - dv : h;
  if (keepAspect && isCorner(handle)) {
    // The side that changed more leads.
    const kx = nw / w;
    const ky = nh / h;
    const k = Math.max(Math.abs(kx - 1) >= Math.abs(ky - 1) ? kx : ky, 1 / Math.min(w, h));
    nw = w * k;
    nh = h * k;
  }
  nw = Math.max(nw, 1);
  nh = Math.max(nh, 1);
  const fu = 1 - handle.u;
  const fv = 1 - handle.v;
  const anchor = at(o, a, fu, d, fv);
  return {
    x: anchor.x - ua.x * nw * fu - ud.x * nh * fv,
    y: anchor.y - ua.y * nw * fu - ud.y * nh * fv,
    w: nw,
    h: nh,
  };
}

const hundredths = (n) => Math.round(n * 100) / 100;

// The transform after the turning handle went from `from` to `to`: the item turns about
// its middle by the angle the pointer swept round it. Its position is the point it turns
// about, so that point is carried round the middle by the same angle.
export function turnedTransform(frame, transform, from, to) {
  const { a, d, o } = partsOf(frame);
  const c = at(o, a, 0.5, d, 0.5);
  const swept = Math.atan2(to.y - c.y, to.x - c.x) - Math.atan2(from.y - c.y, from.x - c.x);
  const rotation = hundredths((((transform.rotation + (swept * 180) / Math.PI) % 360) + 360) % 360);
  const t = ((rotation - transform.rotation) * Math.PI) / 180;
  const rx = transform.x - c.x;
  const ry = transform.y - c.y;
  return {
    ...transform,
    rotation,
    x: hundredths(c.x + rx * Math.cos(t) - ry * Math.sin(t)),
    y: hundredths(c.y + rx * Math.sin(t) + ry * Math.cos(t)),
  };
}

// The cursor over a handle: the resize arrow nearest the handle's direction from the
// item's middle on the screen.
export function handleCursor(frame, handle) {
  if (handle.turn) return "crosshair";
  const { a, d } = partsOf(frame);
  const x = a.x * (handle.u - 0.5) + d.x * (handle.v - 0.5);
  const y = a.y * (handle.u - 0.5) + d.y * (handle.v - 0.5);
  const angle = ((((Math.atan2(y, x) * 180) / Math.PI) % 180) + 180) % 180;
  if (angle < 22.5 || angle >= 157.5) return "ew-resize";
  if (angle < 67.5) return "nwse-resize";
  if (angle < 112.5) return "ns-resize";
  return "nesw-resize";
}

// The same turn for an item inside a group, whose transform is in the group's own
// pixels: the points and the item's frame are taken back through the group's
// placement (its frame over its cropped size) and turned there. None when the group
// has no area.
export function turnedInGroup(frame, transform, from, to, groupFrame, group) {
  const cw = (group.width ?? 0) - (group.crop_left ?? 0) - (group.crop_right ?? 0);
  const ch = (group.height ?? 0) - (group.crop_top ?? 0) - (group.crop_bottom ?? 0);
  if (!(cw > 0 && ch > 0)) return null;
  const g = partsOf(groupFrame);
  const m = [g.a.x / cw, g.a.y / cw, g.d.x / ch, g.d.y / ch];
  const det = m[0] * m[3] - m[2] * m[1];
  if (!det) return null;
  const back = (x, y) => ({ x: (m[3] * x - m[2] * y) / det, y: (m[0] * y - m[1] * x) / det });
  const point = (p) => back(p.x - g.o.x, p.y - g.o.y);
  const f = partsOf(frame);
  const a = back(f.a.x, f.a.y);
  const d = back(f.d.x, f.d.y);
  const o = point(f.o);
  return turnedTransform([a.x, a.y, d.x, d.y, o.x, o.y], transform, point(from), point(to));
}
