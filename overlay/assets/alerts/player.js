// The page's alert player. The alert queue releases one alert at a time; the
// player draws it in every alert box that shows its rule, plays its sound and
// then its speech clip, and reports to the queue when it started and when it
// ended, so the queue's own timing (its deadline and the gap to the next
// alert) holds. An alert the queue hides is taken down at once.
import { drawAlert } from "./look.js";
import { customAlertFrame } from "./custom.js";
import { playCue } from "./sounds.js";

const READY_WAIT_MS = 2000;
const SPEECH_OVERRUN_MS = 4000;  // the queue's grace after the length is 5 s

// A wait of the run that ends early, timer and all, when the run is taken down,
// so an alert that was cut short holds nothing.
function pause(run, ms) {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      run.waits.delete(done);
      resolve();
    };
    const timer = setTimeout(done, Math.max(0, ms));
    run.waits.add(done);
  });
}

export class AlertPlayer {
  constructor(page) {
    this.page = page;
    this.current = null;
  }

  boxesFor(alert) {
    return this.page.alertBoxes().filter((b) => b.shows(alert));
  }

  draw(alert, box) {
    const theme = [...box.box.classList].find((c) => c.startsWith("theme-")) || "theme-molten";
    if (alert.custom && typeof alert.custom === "object") {
      const frame = customAlertFrame(alert);
      const wrap = document.createElement("div");
      wrap.className = "alert custom " + theme;
      const inner = document.createElement("div");
      inner.className = "alert-inner";
      inner.append(frame.el);
      wrap.append(inner);
      const anim = alert.anim || {};
      wrap.style.setProperty("--in-ms", `${anim.in_ms || 400}ms`);
      wrap.style.setProperty("--out-ms", `${anim.out_ms || 350}ms`);
      const view = {
        el: wrap, inMs: anim.in_ms || 400, outMs: anim.out_ms || 350,
        ready: frame.ready.then((ok) => { view.drawn = ok; }),
        mountFirst: true,
        custom: true,
        enter() { inner.classList.add("in-" + (anim.in || "fade")); },
        leave() { inner.classList.add("out-" + (anim.out || "fade")); },
      };
      return view;
    }
    return drawAlert(alert, this.page, theme);
  }

  play(alert) {
    if (this.current && this.current.alert.alert_id === alert.alert_id) return;
    this.takeDown();
    const boxes = this.boxesFor(alert);
    if (!boxes.length) return;
    const run = { alert, views: [], cancelled: false, audio: [], waits: new Set() };
    this.current = run;
    this.run(run, boxes).catch((e) => {
      console.error("alert failed:", e);
      if (this.current === run) {
        this.finish(run, "failed");
      }
    });
  }

  async run(run, boxes) {
    const alert = run.alert;
    for (const b of boxes) {
      const v = this.draw(alert, b);
      v.box = b;
      run.views.push(v);
      // A custom alert's frame must be in the page to load; it stays unseen.
      if (v.mountFirst) {
        v.el.classList.add("waiting");
        b.box.append(v.el);
      }
    }
    await Promise.race([Promise.all(run.views.map((v) => v.ready)), pause(run, READY_WAIT_MS)]);
    if (run.cancelled) return;
    // A custom alert whose frame never drew shows the alert's own texts.
    run.views = run.views.map((v) => {
      if (!v.custom || v.drawn) return v;
      v.el.remove();
      const plain = drawAlert({ ...alert, custom: undefined }, this.page, [...v.box.box.classList].find((c) => c.startsWith("theme-")) || "theme-molten");
      plain.box = v.box;
      return plain;
    });
    for (const v of run.views) {
      v.el.classList.remove("waiting");
      if (!v.el.isConnected) v.box.box.append(v.el);
      v.enter();
    }
    run.startedAt = performance.now();
    this.page.ack(alert.alert_id, "started");
    this.page.alertPlaying(true);

    const length = Math.max(1000, Math.min(60000, Number(alert.duration_ms) || 5000));
    const sound = this.sound(run);
    const speech = sound.then(() => (run.cancelled ? null : this.speech(run)));
    // The alert stays its length, or until its speech ends, a little longer at most.
    const outMs = Math.max(...run.views.map((v) => v.outMs || 0), 0);
    await Promise.race([
      Promise.all([pause(run, length - outMs), speech]),
      pause(run, length + SPEECH_OVERRUN_MS - outMs),
    ]);
    if (run.cancelled) return;
    for (const v of run.views) v.leave();
    await pause(run, outMs);
    if (run.cancelled) return;
    this.finish(run, "finished");
  }

  sound(run) {
    const a = run.alert;
    const volume = Math.max(0, Math.min(100, Number(a.volume) || 0)) / 100;
    if (typeof a.sound !== "string" || !a.sound || volume <= 0) return Promise.resolve();
    if (a.sound.startsWith("builtin:")) return playCue(a.sound.slice(8), volume);
    return this.clip(run, this.page.mediaUrl(a.sound), volume);
  }

  speech(run) {
    const a = run.alert;
    return this.clip(run, this.page.mediaUrl(a.tts_audio), 1);
  }

  clip(run, url, volume) {
    if (!url) return Promise.resolve();
    const audio = new Audio(url);
    audio.volume = volume;
    run.audio.push(audio);
    return new Promise((resolve) => {
      audio.onended = resolve;
      audio.onerror = resolve;
      audio.play().catch(resolve);
    });
  }

  finish(run, phase) {
    this.clearRun(run);
    this.page.ack(run.alert.alert_id, phase);
  }

  clearRun(run) {
    run.cancelled = true;
    for (const wake of [...run.waits]) wake();
    for (const a of run.audio) a.pause();
    for (const v of run.views) v.el.remove();
    if (this.current === run) {
      this.current = null;
      this.page.alertPlaying(false);
    }
  }

  // The queue ended this alert: it goes without a word back.
  hide(alertId) {
    if (this.current && this.current.alert.alert_id === alertId) this.clearRun(this.current);
  }

  takeDown() {
    if (this.current) this.clearRun(this.current);
  }

  // The widgets were laid out again: the alert on screen moves to the new boxes.
  remount() {
    const run = this.current;
    if (!run) return;
    const boxes = this.boxesFor(run.alert);
    for (const v of run.views) v.el.remove();
    run.views = boxes.map((b) => {
      const v = this.draw(run.alert, b);
      v.box = b;
      b.box.append(v.el);
      return v;
    });
  }

  stop() {
    this.takeDown();
  }
}
