// The page's one connection to its overlay socket. It reconnects after a
// close or a network failure with a growing delay (the one timer the page
// keeps, and only while it is cut off); a revoked or unknown overlay ends it.

const FIRST_DELAY_MS = 500;
const LONGEST_DELAY_MS = 15000;
const GONE = 4404;

export class OverlaySocket {
  constructor(url, handlers) {
    this.url = url;
    this.handlers = handlers;
    this.delay = FIRST_DELAY_MS;
    this.lastSeq = 0;
    this.stopped = false;
    this.ws = null;
    this.retry = null;
  }

  start() {
    if (this.stopped) return;
    this.retry = null;
    let ws;
    try {
      ws = new WebSocket(this.url);
    } catch (_) {
      this.later();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      this.delay = FIRST_DELAY_MS;
      this.send({ type: "hello", data: { since_seq: this.lastSeq } });
    };
    ws.onmessage = (m) => {
      if (typeof m.data !== "string") return;
      let frame;
      try {
        frame = JSON.parse(m.data);
      } catch (_) {
        return;
      }
      if (!frame || typeof frame.type !== "string") return;
      if (typeof frame.seq === "number" && frame.seq > this.lastSeq) this.lastSeq = frame.seq;
      if (frame.type === "revoked") {
        this.stop();
        this.handlers.gone();
        return;
      }
      this.handlers.frame(frame);
    };
    ws.onclose = (e) => {
      if (this.ws !== ws) return;
      this.ws = null;
      if (e.code === GONE) {
        this.stop();
        this.handlers.gone();
        return;
      }
      this.later();
    };
  }

  later() {
    if (this.stopped || this.retry) return;
    const wait = this.delay;
    this.delay = Math.min(this.delay * 2, LONGEST_DELAY_MS);
    this.retry = setTimeout(() => this.start(), wait);
  }

  send(frame) {
    if (this.ws && this.ws.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(frame));
  }

  stop() {
    this.stopped = true;
    if (this.retry) clearTimeout(this.retry);
    this.retry = null;
    const ws = this.ws;
    this.ws = null;
    if (ws) try { ws.close(); } catch (_) { /* already closing */ }
  }
}
