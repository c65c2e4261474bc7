// Chat text-to-speech sent to the overlays: each line's speech clip, or the
// browser's own voice when no clip was made, one line after the other.
export class SpeechPlayer {
  constructor(page) {
    this.page = page;
    this.waiting = [];
    this.current = null;
  }

  say(item) {
    if (!item || typeof item.id !== "string") return;
    this.waiting.push(item);
    if (!this.current) this.next();
  }

  next() {
    const item = this.waiting.shift();
    this.current = null;
    if (!item) return;
    const done = () => {
      if (this.current && this.current.item === item) this.next();
    };
    const url = this.page.mediaUrl(item.audio);
    if (url) {
      const audio = new Audio(url);
      this.current = { item, stop: () => audio.pause() };
      audio.onended = done;
      audio.onerror = done;
      audio.play().catch(done);
    } else if (typeof item.text === "string" && item.text && window.speechSynthesis) {
      const u = new SpeechSynthesisUtterance(item.text);
      this.current = { item, stop: () => speechSynthesis.cancel() };
      u.onend = done;
      u.onerror = done;
      speechSynthesis.speak(u);
    } else {
      this.next();
    }
  }

  // Stops the lines with these ids, or everything without a list.
  stop(ids) {
    const all = !Array.isArray(ids);
    this.waiting = all ? [] : this.waiting.filter((i) => !ids.includes(i.id));
    if (this.current && (all || ids.includes(this.current.item.id))) {
      const c = this.current;
      this.current = null;
      c.stop();
      this.next();
    }
  }
}
