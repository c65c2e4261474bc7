// Text that comes in letter by letter (or word by word) with one of the text
// animations, and keeps moving with a text loop while it shows. Everything
// moves by CSS animations, which stop with the element.

const BY_WORD = new Set(["word_rise", "slide_in"]);
const WHOLE = new Set(["glow", "neon", "rgb", "shine", "flow", "liquid"]);

export function animateText(el, parts, { anim, loop, stagger = 34, delay = 0, speed = 1 } = {}) {
  el.replaceChildren();
  const a = typeof anim === "string" && anim !== "none" ? anim : "";
  const l = typeof loop === "string" && loop !== "none" ? loop : "";
  el.classList.remove(...[...el.classList].filter((c) => c.startsWith("ta-") || c.startsWith("tl-")));
  if (a && WHOLE.has(a)) el.classList.add("ta-" + a);
  let i = 0;
  for (const part of parts) {
    const run = document.createElement("span");
    if (part.hl) run.className = "hl";
    if (!a || WHOLE.has(a)) {
      run.textContent = part.text;
      el.append(run);
      continue;
    }
    const pieces = BY_WORD.has(a) ? part.text.split(/(\s+)/) : Array.from(part.text);
    for (const p of pieces) {
      if (/^\s+$/.test(p)) {
        run.append(p);
        continue;
      }
      const s = document.createElement("span");
      s.className = "ch ta-" + a;
      s.textContent = p;
      s.style.animationDelay = `${Math.round(delay + (i++ * stagger) / speed)}ms`;
      if (a === "decode") s.dataset.char = p;
      run.append(s);
    }
    el.append(run);
  }
  if (l) el.classList.add("tl-" + l);
}
