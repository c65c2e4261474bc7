#!/usr/bin/python3
"""Compares the reply shapes of an obs-websocket server with OBS Studio's own.

usage: obsws_shapes.py OUR_PORT OUR_PASSWORD
       obsws_shapes.py --items OUR_PORT OUR_PASSWORD   (the scene item, filter list
                                                        and input requests: both
                                                        servers get the same scene
                                                        and colour source)
       obsws_shapes.py --bench NODE_PATH COUNT [RUN...]   (round trips through
                                                  obs-websocket-js against OBS: GetVersion,
                                                  or each RUN, a JSON object of obsws_js.js's
                                                  bench options; one line each)
Starts OBS Studio headless under Xvfb with a private HOME on a free port, sends
the same requests to both servers and prints one JSON line per difference in
member names, JSON types, status codes and failure comments, then a summary
line {"summary": ...}. Exit 1 when OBS couldn't be reached."""
import base64
import hashlib
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import websocket

OBS_PASSWORD = "obsws-shapes"

# (label, message d) sent as Requests, and one batch.
REQUESTS = [
    ("GetVersion", {"requestType": "GetVersion", "requestId": "1"}),
    ("GetHotkeyList", {"requestType": "GetHotkeyList", "requestId": "2"}),
    ("GetStats", {"requestType": "GetStats", "requestId": "3"}),
    ("GetSceneList", {"requestType": "GetSceneList", "requestId": "4"}),
    ("unknown type", {"requestType": "NoSuchRequest", "requestId": "5"}),
    ("lower-case type", {"requestType": "getversion", "requestId": "6"}),
    ("missing type", {"requestId": "7"}),
    ("requestData not an object", {"requestType": "GetVersion", "requestId": "8", "requestData": [1]}),
    ("GetPersistentData", {"requestType": "GetPersistentData", "requestId": "9",
                           "requestData": {"realm": "OBS_WEBSOCKET_DATA_REALM_GLOBAL", "slotName": "x"}}),
]
BATCH = {"requestId": "b", "haltOnFailure": True, "executionType": 0,
         "requests": [{"requestType": "GetVersion"}, {"requestType": "NoSuchRequest"}, {"requestType": "GetVersion"}]}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ini(sections):
    return "".join("[%s]\n%s\n" % (name, "".join("%s=%s\n" % kv for kv in values.items()))
                   for name, values in sections.items())


def start_obs(port):
    tmp = tempfile.mkdtemp(prefix="obsws-shapes.")
    cfg = os.path.join(tmp, "config")
    obs = os.path.join(cfg, "obs-studio")
    os.makedirs(os.path.join(obs, "plugin_config", "obs-websocket"))
    with open(os.path.join(obs, "global.ini"), "w") as f:
        f.write(ini({"General": {"FirstRun": "true", "EnableAutoUpdates": "false", "ConfirmOnExit": "false"},
                     "BasicWindow": {"PreviewEnabled": "false", "SysTrayEnabled": "false"},
                     "OBSWebSocket": {"FirstLoad": "false", "ServerEnabled": "true", "ServerPort": port,
                                      "AlertsEnabled": "false", "AuthRequired": "true",
                                      "ServerPassword": OBS_PASSWORD}}))
    with open(os.path.join(obs, "plugin_config", "obs-websocket", "config.json"), "w") as f:
        json.dump({"first_load": False, "server_enabled": True, "server_port": port, "alerts_enabled": False,
                   "auth_required": True, "server_password": OBS_PASSWORD}, f)
    env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=cfg, LIBGL_ALWAYS_SOFTWARE="1", QT_QPA_PLATFORM="xcb")
    env.setdefault("LANG", "C.UTF-8")
    rt = os.path.join(tmp, "run")
    os.makedirs(rt, mode=0o700)
    env["XDG_RUNTIME_DIR"] = rt
    log = open(os.path.join(tmp, "obs-stdout.txt"), "w")
    proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", "obs",
                             "--minimize-to-tray", "--multi", "--disable-missing-files-check"],
                            env=env, cwd=tmp, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    return tmp, proc


def stop_obs(tmp, proc):
    try:
        os.killpg(proc.pid, signal.SIGINT)
        proc.wait(timeout=20)
    except Exception:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(timeout=10)
    shutil.rmtree(tmp, ignore_errors=True)


class Client:
    def __init__(self, port, password, deadline):
        while True:
            try:
                self.ws = websocket.create_connection("ws://127.0.0.1:%d" % port, subprotocols=["obswebsocket.json"],
                                                      timeout=15)
                break
            except (OSError, websocket.WebSocketException):
                if time.time() > deadline:
                    raise
                time.sleep(0.5)
        self.hello = json.loads(self.ws.recv())
        auth = self.hello["d"]["authentication"]
        secret = base64.b64encode(hashlib.sha256((password + auth["salt"]).encode()).digest()).decode()
        answer = base64.b64encode(hashlib.sha256((secret + auth["challenge"]).encode()).digest()).decode()
        self.ws.send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "authentication": answer, "eventSubscriptions": 0}}))
        self.identified = json.loads(self.ws.recv())

    def send(self, op, d):
        self.ws.send(json.dumps({"op": op, "d": d}))
        while True:
            m = json.loads(self.ws.recv())
            if m["op"] in (7, 9):
                return m


def kind(v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "boolean"
    if isinstance(v, int):
        return "integer"
    if isinstance(v, float):
        return "number"
    if isinstance(v, str):
        return "string"
    if isinstance(v, list):
        return "array"
    return "object"


def compare(label, path, ours, theirs, out):
    if kind(ours) != kind(theirs):
        out.append({"request": label, "at": path, "ours": kind(ours), "obs": kind(theirs)})
        return
    if isinstance(ours, dict):
        for k in sorted(set(ours) | set(theirs)):
            if k not in theirs:
                out.append({"request": label, "at": path + "/" + k, "ours": kind(ours[k]), "obs": "absent"})
            elif k not in ours:
                out.append({"request": label, "at": path + "/" + k, "ours": "absent", "obs": kind(theirs[k])})
            else:
                compare(label, path + "/" + k, ours[k], theirs[k], out)
    elif isinstance(ours, list) and ours and theirs:
        compare(label, path + "/0", ours[0], theirs[0], out)


def compare_status(label, path, ours, theirs, out):
    for k in ("code", "comment"):
        if ours.get(k) != theirs.get(k):
            out.append({"request": label, "at": path + "/" + k, "ours": ours.get(k), "obs": theirs.get(k)})


ITEM_SCENE = "Shapes"
ITEM_INPUT = "Shapes fill"
ITEM_FILTER = "Shapes grade"


def item_requests(item, other):
    """(label, type, data) of the item requests, on the server's own item ids."""
    on = {"sceneName": ITEM_SCENE}

    def at(**rest):
        return dict(on, **rest)

    return [
        ("GetSceneItemList", "GetSceneItemList", on),
        ("CreateSourceFilter", "CreateSourceFilter",
         {"sourceName": ITEM_INPUT, "filterName": ITEM_FILTER, "filterKind": "color_filter_v2"}),
        ("GetSourceFilterList", "GetSourceFilterList", {"sourceName": ITEM_INPUT}),
        ("GetInputKindList", "GetInputKindList", {}),
        ("GetInputSettings", "GetInputSettings", {"inputName": ITEM_INPUT}),
        ("GetSceneItemId", "GetSceneItemId", at(sourceName=ITEM_INPUT)),
        ("GetSceneItemId unknown source", "GetSceneItemId", at(sourceName="No such source")),
        ("GetSceneItemTransform", "GetSceneItemTransform", at(sceneItemId=item)),
        ("SetSceneItemTransform", "SetSceneItemTransform",
         at(sceneItemId=item, sceneItemTransform={"positionX": 40, "positionY": 20, "rotation": 0})),
        ("SetSceneItemTransform not an object", "SetSceneItemTransform", at(sceneItemId=item, sceneItemTransform=5)),
        ("GetSceneItemEnabled", "GetSceneItemEnabled", at(sceneItemId=item)),
        ("SetSceneItemEnabled", "SetSceneItemEnabled", at(sceneItemId=item, sceneItemEnabled=False)),
        ("SetSceneItemEnabled not a boolean", "SetSceneItemEnabled", at(sceneItemId=item, sceneItemEnabled="no")),
        ("GetSceneItemLocked", "GetSceneItemLocked", at(sceneItemId=item)),
        ("SetSceneItemLocked", "SetSceneItemLocked", at(sceneItemId=item, sceneItemLocked=True)),
        ("GetSceneItemIndex", "GetSceneItemIndex", at(sceneItemId=item)),
        ("SetSceneItemIndex", "SetSceneItemIndex", at(sceneItemId=item, sceneItemIndex=0)),
        ("GetSceneItemIndex unknown id", "GetSceneItemIndex", at(sceneItemId=987654)),
        ("GetSceneItemEnabled without an id", "GetSceneItemEnabled", on),
        ("GetSceneItemList unknown scene", "GetSceneItemList", {"sceneName": "No such scene"}),
        ("GetSceneItemList without a scene", "GetSceneItemList", {}),
        ("CreateSceneItem", "CreateSceneItem", dict(sceneName=other, sourceName=ITEM_INPUT, sceneItemEnabled=True)),
        ("DuplicateSceneItem", "DuplicateSceneItem", at(sceneItemId=item, destinationSceneName=other)),
        ("RemoveSceneItem", "RemoveSceneItem", at(sceneItemId=item)),
        ("RemoveSceneItem again", "RemoveSceneItem", at(sceneItemId=item)),
    ]


def item_shapes(ours, obs):
    """Both servers get the scene "Shapes" with a colour source, then the item requests."""
    diffs = []
    ids = {}
    for name, client in (("ours", ours), ("obs", obs)):
        def call(rtype, data, client=client):
            return client.send(6, {"requestType": rtype, "requestId": rtype, "requestData": data})["d"]
        scenes = call("GetSceneList", {})["responseData"]["scenes"]
        other = scenes[0]["sceneName"]
        call("CreateScene", {"sceneName": ITEM_SCENE})
        made = call("CreateInput", {"sceneName": ITEM_SCENE, "inputName": ITEM_INPUT, "inputKind": "color_source_v3",
                                    "inputSettings": {"width": 320, "height": 180}, "sceneItemEnabled": True})
        if not made["requestStatus"]["result"]:
            raise RuntimeError("%s couldn't make the item: %s" % (name, made["requestStatus"]))
        ids[name] = (made["responseData"]["sceneItemId"], other)
    asked = {name: item_requests(*ids[name]) for name in ids}
    for (label, rtype, a_data), (_, _, b_data) in zip(asked["ours"], asked["obs"]):
        a = ours.send(6, {"requestType": rtype, "requestId": label, "requestData": a_data})["d"]
        try:
            b = obs.send(6, {"requestType": rtype, "requestId": label, "requestData": b_data})["d"]
        except (ValueError, websocket.WebSocketException):
            diffs.append({"request": label, "at": "", "ours": "a response", "obs": "closed the session"})
            break
        compare_status(label, "/requestStatus", a["requestStatus"], b["requestStatus"], diffs)
        compare(label, "", a, b, diffs)
    return diffs


def general_shapes(ours, obs, obs_port, deadline):
    """The handshake, the general requests and a batch."""
    diffs = []
    compare("Hello", "", ours.hello, obs.hello, diffs)
    compare("Identified", "", ours.identified, obs.identified, diffs)
    for label, d in REQUESTS:
        a = ours.send(6, d)["d"]
        try:
            b = obs.send(6, d)["d"]
        except (ValueError, websocket.WebSocketException):
            # OBS ends the session on some malformed requests; that is a difference too.
            diffs.append({"request": label, "at": "", "ours": "a response", "obs": "closed the session"})
            obs = Client(obs_port, OBS_PASSWORD, deadline)
            continue
        compare_status(label, "/requestStatus", a["requestStatus"], b["requestStatus"], diffs)
        compare(label, "", a, b, diffs)
    a, b = ours.send(8, BATCH)["d"], obs.send(8, BATCH)["d"]
    compare("RequestBatch", "", a, b, diffs)
    if len(a["results"]) != len(b["results"]):
        diffs.append({"request": "RequestBatch", "at": "/results", "ours": len(a["results"]), "obs": len(b["results"])})
    for k, (x, y) in enumerate(zip(a["results"], b["results"])):
        compare_status("RequestBatch", "/results/%d/requestStatus" % k, x["requestStatus"], y["requestStatus"], diffs)
    return diffs


def bench(node_path, runs):
    """One OBS for every run; each run is the options of one obsws_js.js bench
    (without the address and password), and prints its line."""
    obs_port = free_port()
    tmp, proc = start_obs(obs_port)
    try:
        Client(obs_port, OBS_PASSWORD, time.time() + 90)  # OBS is up once this identifies
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "obsws_js.js")
        for run in runs:
            opts = dict(run, url="ws://127.0.0.1:%d" % obs_port, password=OBS_PASSWORD, mode="bench")
            out = subprocess.run(["node", script, json.dumps(opts)], env=dict(os.environ, NODE_PATH=node_path),
                                 capture_output=True, text=True, timeout=300)
            print(out.stdout.strip() or json.dumps({"error": out.stderr.strip()[-300:]}), flush=True)
    finally:
        stop_obs(tmp, proc)


def main():
    if sys.argv[1] == "--bench":
        runs = [json.loads(a) for a in sys.argv[4:]] or [{}]
        for run in runs:
            run.setdefault("count", int(sys.argv[3]))
        bench(sys.argv[2], runs)
        return
    items = sys.argv[1] == "--items"
    if items:
        sys.argv.pop(1)
    our_port, our_password = int(sys.argv[1]), sys.argv[2]
    obs_port = free_port()
    tmp, proc = start_obs(obs_port)
    diffs = []
    try:
        deadline = time.time() + 90
        obs = Client(obs_port, OBS_PASSWORD, deadline)
        ours = Client(our_port, our_password, deadline)
        diffs = item_shapes(ours, obs) if items else general_shapes(ours, obs, obs_port, deadline)
        # A fresh session: OBS may have ended the one it had.
        obs_version = Client(obs_port, OBS_PASSWORD, deadline).send(6, {"requestType": "GetVersion", "requestId": "v"})
        obs_version = obs_version["d"]["responseData"]
    except Exception as e:
        import traceback
        print(json.dumps({"error": "%s: %s" % (type(e).__name__, e), "where": traceback.format_exc()[-600:]}), flush=True)
        stop_obs(tmp, proc)
        sys.exit(1)
    stop_obs(tmp, proc)
    for d in diffs:
        print(json.dumps(d), flush=True)
    print(json.dumps({"summary": {"differences": len(diffs), "obs": obs_version["obsVersion"],
                                  "obs_websocket": obs_version["obsWebSocketVersion"]}}), flush=True)


main()
