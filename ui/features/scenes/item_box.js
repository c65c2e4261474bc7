// An item's frame on the canvas as the box routes take it: the frame's corner
// and the lengths of its two sides, in canvas pixels.
export function itemBox(item) {
  const [wx, wy, hx, hy, x, y] = item.frame.map((n) => n ?? 0);
  return { x, y, w: Math.hypot(wx, wy), h: Math.hypot(hx, hy) };
}
