#!/usr/bin/python3
"""A WHIP endpoint for the go-live tests: an HTTP server on 127.0.0.1 whose
answers come from aiortc (Debian's python3-aiortc), a real WebRTC stack.

  whip_endpoint.py PORT LOG [--status N] [--no-location] [--body TEXT] [--silent] [--media]

Each request is written to LOG as one JSON line (method, path, authorization,
content type, and for a POST whether aiortc took the offer). A POST is answered
201 with aiortc's SDP answer and "Location: /resource/1" unless told otherwise;
a DELETE 200. --silent accepts connections and never answers. --media keeps
the connection after the answer and receives: each frame aiortc decodes is
counted by kind, written to LOG as {"frames": {"video": n, "audio": n}}.
"""
import argparse, asyncio, json, sys

from aiortc import RTCPeerConnection, RTCSessionDescription


KEPT = []


async def count_frames(track, counts, log):
    while True:
        try:
            await track.recv()
        except Exception:
            return
        counts[track.kind] = counts.get(track.kind, 0) + 1
        with open(log, "a") as f:
            f.write(json.dumps({"frames": dict(counts)}) + "\n")


async def answer_of(offer, media=None):
    pc = RTCPeerConnection()
    if media is not None:
        counts = {}
        pc.on("track", lambda track: asyncio.ensure_future(count_frames(track, counts, media)))
    try:
        await pc.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
        for t in pc.getTransceivers():
            t.direction = "recvonly"
        await pc.setLocalDescription(await pc.createAnswer())
        return pc.localDescription.sdp, None
    except Exception as e:  # the offer was refused
        media = None
        return None, "%s: %s" % (type(e).__name__, e)
    finally:
        if media is None:
            await pc.close()
        else:
            KEPT.append(pc)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    p.add_argument("log")
    p.add_argument("--status", type=int, default=201)
    p.add_argument("--no-location", action="store_true")
    p.add_argument("--body", default=None)
    p.add_argument("--silent", action="store_true")
    p.add_argument("--media", action="store_true")
    args = p.parse_args()

    async def handle(reader, writer):
        try:
            head = await reader.readuntil(b"\r\n\r\n")
            lines = head.decode("latin-1").split("\r\n")
            method, path, _ = lines[0].split(" ", 2)
            headers = {}
            for line in lines[1:]:
                if ":" in line:
                    k, v = line.split(":", 1)
                    headers[k.strip().lower()] = v.strip()
            body = await reader.readexactly(int(headers.get("content-length", "0")))
            if args.silent:
                await asyncio.sleep(3600)
            entry = {"method": method, "path": path, "authorization": headers.get("authorization"),
                     "content_type": headers.get("content-type")}
            status, extra, out = 200, [], b""
            if method == "POST":
                sdp, refused = await answer_of(body.decode(), args.log if args.media else None)
                entry["offer_taken"] = sdp is not None
                entry["refused"] = refused
                status = args.status
                if not args.no_location:
                    extra.append("Location: /resource/1")
                out = (args.body if args.body is not None else (sdp or "")).encode()
                if sdp is not None and args.body is None:
                    extra.append("Content-Type: application/sdp")
            with open(args.log, "a") as f:
                f.write(json.dumps(entry) + "\n")
            reply = "HTTP/1.1 %d X\r\nContent-Length: %d\r\nConnection: close\r\n%s\r\n" % (
                status, len(out), "".join(h + "\r\n" for h in extra))
            writer.write(reply.encode() + out)
            await writer.drain()
        except (asyncio.IncompleteReadError, ConnectionError, ValueError):
            pass
        finally:
            writer.close()

    async def serve():
        server = await asyncio.start_server(handle, "127.0.0.1", args.port)
        async with server:
            await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    sys.exit(main())
