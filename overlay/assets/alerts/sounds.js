// The program's own sounds, made as they play with Web Audio: the built-in
// alert sounds, the cue sounds of sound layers and their quiet loops. No
// sound file ships for them and nothing is fetched. The audio context is
// closed again once the last sound ended, so a quiet page keeps no audio
// thread busy.

let ctx = null;
let playing = 0;

function context() {
  if (!ctx) ctx = new AudioContext();
  if (ctx.state === "suspended") ctx.resume().catch(() => {});
  return ctx;
}

function release() {
  playing = Math.max(0, playing - 1);
  if (playing === 0 && ctx) {
    const c = ctx;
    ctx = null;
    c.close().catch(() => {});
  }
}

// Notes as [start s, frequency Hz, length s, wave, gain].
const VOICES = {
  chime: [[0, 1046.5, 0.9, "sine", 0.5], [0.12, 1568, 0.9, "sine", 0.35]],
  coin: [[0, 987.8, 0.08, "square", 0.25], [0.08, 1318.5, 0.45, "square", 0.25]],
  whoosh: "noise-sweep",
  boing: [[0, 220, 0.5, "sine", 0.5, 660]],
  bass: [[0, 55, 0.8, "sine", 0.8], [0, 110, 0.4, "triangle", 0.3]],
  sparkle: [[0, 2093, 0.25, "sine", 0.3], [0.07, 2637, 0.25, "sine", 0.3], [0.14, 3136, 0.35, "sine", 0.3]],
  glint: [[0, 1318.5, 0.5, "sine", 0.4], [0.09, 1975.5, 0.7, "sine", 0.3]],
  cascade: [[0, 784, 0.4, "triangle", 0.35], [0.1, 988, 0.4, "triangle", 0.35], [0.2, 1175, 0.4, "triangle", 0.35], [0.3, 1568, 0.8, "triangle", 0.35]],
  bloom: [[0, 523.3, 1.2, "sine", 0.35], [0.05, 659.3, 1.2, "sine", 0.3], [0.1, 784, 1.2, "sine", 0.3], [0.15, 1046.5, 1.2, "sine", 0.25]],
  lift: [[0, 392, 0.7, "sawtooth", 0.15, 784], [0.35, 784, 0.6, "sine", 0.3]],
  tally: [[0, 1568, 0.12, "square", 0.18], [0.1, 2093, 0.5, "sine", 0.35]],
  halo: [[0, 880, 1.4, "sine", 0.3], [0, 1320, 1.4, "sine", 0.2]],
  droplet: [[0, 1400, 0.25, "sine", 0.45, 700]],
  kalimba: [[0, 659.3, 0.6, "triangle", 0.45], [0.15, 880, 0.6, "triangle", 0.4]],
  marimba: [[0, 523.3, 0.4, "sine", 0.5], [0.12, 784, 0.5, "sine", 0.45]],
  glow: [[0, 440, 1.2, "sine", 0.3], [0.2, 660, 1.0, "sine", 0.25]],
  ember: [[0, 330, 0.6, "triangle", 0.35], [0.1, 495, 0.7, "triangle", 0.3]],
  pebble: [[0, 740, 0.15, "sine", 0.45], [0.1, 988, 0.3, "sine", 0.4]],
  feather: [[0, 1760, 0.6, "sine", 0.2, 1320]],
  hearth: [[0, 196, 0.9, "triangle", 0.45], [0.1, 294, 0.9, "triangle", 0.35]],
  wink: [[0, 1175, 0.1, "sine", 0.4], [0.12, 1568, 0.2, "sine", 0.4]],
  sparkle_classic: [[0, 1760, 0.2, "sine", 0.3], [0.06, 2217, 0.2, "sine", 0.3], [0.12, 2637, 0.3, "sine", 0.3]],
  riser: [[0, 200, 1.0, "sawtooth", 0.12, 1200]],
  impact: [[0, 70, 0.5, "sine", 0.9, 40], "noise-hit"],
  tick: [[0, 2000, 0.04, "square", 0.2]],
  glitch: [[0, 300, 0.05, "square", 0.3], [0.06, 900, 0.05, "square", 0.3], [0.12, 150, 0.08, "square", 0.3]],
};

function noise(c, start, length, gain, from, to, out) {
  const buffer = c.createBuffer(1, Math.ceil(c.sampleRate * length), c.sampleRate);
  const d = buffer.getChannelData(0);
  for (let i = 0; i < d.length; i++) d[i] = Math.random() * 2 - 1;
  const src = c.createBufferSource();
  src.buffer = buffer;
  const f = c.createBiquadFilter();
  f.type = "bandpass";
  f.frequency.setValueAtTime(from, c.currentTime + start);
  f.frequency.exponentialRampToValueAtTime(to, c.currentTime + start + length);
  const g = c.createGain();
  g.gain.setValueAtTime(0.0001, c.currentTime + start);
  g.gain.exponentialRampToValueAtTime(gain, c.currentTime + start + length * 0.3);
  g.gain.exponentialRampToValueAtTime(0.0001, c.currentTime + start + length);
  src.connect(f).connect(g).connect(out);
  src.start(c.currentTime + start);
  src.stop(c.currentTime + start + length);
  return start + length;
}

// Plays a built-in sound by name at a volume of 0 to 1; resolves when done.
export function playCue(name, volume) {
  const voice = VOICES[String(name).replace(/-/g, "_")];
  if (!voice || !(volume > 0)) return Promise.resolve();
  let c;
  try {
    c = context();
  } catch (_) {
    return Promise.resolve();
  }
  playing++;
  const out = c.createGain();
  out.gain.value = Math.min(1, volume);
  out.connect(c.destination);
  let end = 0;
  for (const n of typeof voice === "string" ? [voice] : voice) {
    if (n === "noise-sweep") end = Math.max(end, noise(c, 0, 0.6, 0.6, 400, 4000, out));
    else if (n === "noise-hit") end = Math.max(end, noise(c, 0, 0.25, 0.5, 2000, 200, out));
    else {
      const [start, freq, length, wave, gain, glide] = n;
      const o = c.createOscillator();
      o.type = wave;
      o.frequency.setValueAtTime(freq, c.currentTime + start);
      if (glide) o.frequency.exponentialRampToValueAtTime(glide, c.currentTime + start + length);
      const g = c.createGain();
      g.gain.setValueAtTime(0.0001, c.currentTime + start);
      g.gain.exponentialRampToValueAtTime(gain, c.currentTime + start + 0.01);
      g.gain.exponentialRampToValueAtTime(0.0001, c.currentTime + start + length);
      o.connect(g).connect(out);
      o.start(c.currentTime + start);
      o.stop(c.currentTime + start + length + 0.02);
      end = Math.max(end, start + length);
    }
  }
  return new Promise((resolve) => setTimeout(() => { release(); resolve(); }, (end + 0.05) * 1000));
}

// A quiet loop (rain, wind, pad, hum) that runs until stopped.
export function startAmbience(kind, volume) {
  let c;
  try {
    c = context();
  } catch (_) {
    return { volume() {}, stop() {} };
  }
  playing++;
  const out = c.createGain();
  out.gain.value = volume;
  out.connect(c.destination);
  const nodes = [];
  if (kind === "rain" || kind === "wind") {
    const buffer = c.createBuffer(1, c.sampleRate * 2, c.sampleRate);
    const d = buffer.getChannelData(0);
    for (let i = 0; i < d.length; i++) d[i] = Math.random() * 2 - 1;
    const src = c.createBufferSource();
    src.buffer = buffer;
    src.loop = true;
    const f = c.createBiquadFilter();
    f.type = kind === "rain" ? "highpass" : "lowpass";
    f.frequency.value = kind === "rain" ? 1200 : 500;
    src.connect(f).connect(out);
    src.start();
    nodes.push(src);
  } else {
    for (const freq of kind === "hum" ? [60, 120] : [220, 277.2, 329.6]) {
      const o = c.createOscillator();
      o.frequency.value = freq;
      const g = c.createGain();
      g.gain.value = 0.12;
      o.connect(g).connect(out);
      o.start();
      nodes.push(o);
    }
  }
  let stopped = false;
  return {
    volume(v) { out.gain.value = v; },
    stop() {
      if (stopped) return;
      stopped = true;
      for (const n of nodes) n.stop();
      release();
    },
  };
}
