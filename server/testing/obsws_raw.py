#!/usr/bin/python3
"""A raw obs-websocket client with hand-written messages (python3-websocket).

usage: obsws_raw.py HOST PORT PASSWORD SCENARIO...
Prints one JSON line per scenario: what the server answered."""
import base64
import hashlib
import json
import sys
import time

import websocket

HOST, PORT, PASSWORD = sys.argv[1], int(sys.argv[2]), sys.argv[3]
URL = f"ws://{HOST}:{PORT}"


def answer(password, hello):
    auth = hello["d"]["authentication"]
    secret = base64.b64encode(hashlib.sha256((password + auth["salt"]).encode()).digest()).decode()
    return base64.b64encode(hashlib.sha256((secret + auth["challenge"]).encode()).digest()).decode()


def connect(protocols=("obswebsocket.json",)):
    return websocket.create_connection(URL, subprotocols=list(protocols) if protocols else None, timeout=15)


def close_of(ws):
    """The close code and reason the server sends next, skipping other frames."""
    while True:
        try:
            opcode, data = ws.recv_data(control_frame=True)
        except websocket.WebSocketConnectionClosedException:
            return {"closed": "without a close frame"}
        except OSError as e:
            return {"closed": str(e)}
        if opcode == websocket.ABNF.OPCODE_CLOSE:
            code = int.from_bytes(data[:2], "big") if len(data) >= 2 else None
            return {"code": code, "reason": data[2:].decode()}


def connect_when_free():
    """A connection once a login slot is free: the sessions the scenarios before
    left may still be ending on the server, and a fourth is turned away meanwhile."""
    deadline = time.monotonic() + 5
    while True:
        try:
            return connect()
        except (websocket.WebSocketException, OSError):
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def identified(password=PASSWORD, **identify):
    ws = connect_when_free()
    hello = json.loads(ws.recv())
    d = {"rpcVersion": 1, "authentication": answer(password, hello)}
    d.update(identify)
    ws.send(json.dumps({"op": 1, "d": d}))
    return ws, hello, json.loads(ws.recv())


def run(name):
    if name == "hello":
        ws = connect()
        hello = json.loads(ws.recv())
        return {"protocol": ws.getsubprotocol(), "hello": hello}
    if name == "plain":
        ws = connect(protocols=None)
        return {"protocol": ws.getsubprotocol(), "op": json.loads(ws.recv())["op"]}
    if name == "refused":
        try:
            connect(protocols=("obswebsocket.msgpack",))
        except websocket.WebSocketBadStatusException as e:
            return {"status": e.status_code}
        return {"status": 101}
    if name == "identify":
        ws, _, reply = identified(eventSubscriptions=0)
        ws.send(json.dumps({"op": 6, "d": {"requestType": "GetVersion", "requestId": "v"}}))
        return {"identified": reply, "version": json.loads(ws.recv())}
    if name == "wrong":
        start = time.monotonic()
        ws, _, _ = None, None, None
        ws = connect()
        json.loads(ws.recv())
        ws.send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "authentication": "nope"}}))
        got = close_of(ws)
        got["seconds"] = round(time.monotonic() - start, 1)
        return got
    if name == "turned_away":
        # A connection from a blocked address is closed before any byte.
        try:
            connect()
        except (websocket.WebSocketException, OSError) as e:
            return {"refused": type(e).__name__}
        return {"refused": False}
    if name == "binary":
        ws, _, _ = identified()
        ws.send_binary(b'{"op":6,"d":{"requestType":"GetVersion"}}')
        return close_of(ws)
    if name == "not_json":
        ws, _, _ = identified()
        ws.send("{nope")
        return close_of(ws)
    if name == "first":
        ws = connect_when_free()
        ws.recv()
        ws.send(json.dumps({"op": 6, "d": {"requestType": "GetVersion"}}))
        return close_of(ws)
    if name == "too_big":
        # A frame that announces 300,000 bytes: the server refuses it from its header.
        ws, _, _ = identified()
        header = bytes([0x81, 0x80 | 127]) + (300000).to_bytes(8, "big") + bytes(4)
        ws.sock.sendall(header + b'{"op":6,"d":{"requestType":"')
        return close_of(ws)
    if name == "batch":
        ws, _, _ = identified()
        requests = [{"requestType": "GetVersion"}, {"requestType": "Sleep", "requestId": 2},
                    {"requestType": "GetHotkeyList"}]
        ws.send(json.dumps({"op": 8, "d": {"requestId": "b", "haltOnFailure": True, "requests": requests}}))
        halted = json.loads(ws.recv())
        print(json.dumps({"halted": halted}), file=sys.stderr, flush=True)
        ws.send(json.dumps({"op": 8, "d": {"haltOnFailure": "yes", "requests": requests * 50}}))
        full = json.loads(ws.recv())
        return {"halted": halted, "full_count": len(full["d"]["results"]), "full_id": full["d"]["requestId"]}
    if name == "events":
        # Subscribed to scene events only: a program scene switch arrives, an
        # output change (not subscribed) does not.
        ws, _, _ = identified(eventSubscriptions=4)
        time.sleep(0.3)  # the event task takes its first sample
        ws.send(json.dumps({"op": 6, "d": {"requestType": "StartRecord"}}))
        ws.send(json.dumps({"op": 6, "d": {"requestType": "SetCurrentProgramScene", "requestData": {"sceneName": "Live"}}}))
        seen = []
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not any(m["op"] == 5 for m in seen):
            seen.append(json.loads(ws.recv()))
        time.sleep(1.2)  # a later sample would carry any other event
        ws.settimeout(0.2)
        try:
            while True:
                seen.append(json.loads(ws.recv()))
        except (websocket.WebSocketTimeoutException, OSError):
            pass
        return {"events": [m["d"] for m in seen if m["op"] == 5], "responses": [m["d"]["requestStatus"]["code"] for m in seen if m["op"] == 7]}
    if name == "settings_change":
        ws, _, _ = identified()
        print(json.dumps({"ready": True}), flush=True)
        return close_of(ws)
    if name == "limits":
        # Three that haven't identified fill their slots; a fourth is turned away
        # until one of them identifies.
        waiting = [connect() for _ in range(3)]
        hellos = [json.loads(ws.recv()) for ws in waiting]
        fourth = run("turned_away")
        waiting[0].send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "authentication": answer(PASSWORD, hellos[0])}}))
        identified_op = json.loads(waiting[0].recv())["op"]
        fifth = connect()
        return {"fourth": fourth, "identified": identified_op, "fifth_hello": json.loads(fifth.recv())["op"]}
    raise SystemExit(f"unknown scenario {name}")


for scenario in sys.argv[4:]:
    try:
        result = run(scenario)
    except Exception as e:  # the test reads the failure as a result
        result = {"error": f"{type(e).__name__}: {e}"}
    print(json.dumps({"scenario": scenario, "result": result}), flush=True)
