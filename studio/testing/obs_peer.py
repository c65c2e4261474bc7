#!/usr/bin/python3
"""OBS Studio as a peer of the Studio's tests and benchmarks.

OBS runs as an installed program only: a private HOME with its config files, its
command line, under Xvfb, driven over the documented obs-websocket 5 protocol
(a random password, and a network namespace of its own when one can be made).

  obs_peer.py load COLLECTION [--saved OUT] [--canvas WxH] [--tmpdir DIR]
      opens the collection, prints one JSON line: the scenes with their items,
      transforms and filters as obs-websocket answers them, and how long OBS took
      to answer and to render its first frame of the collection; --saved copies
      the collection as OBS saved it when it quit.
  obs_peer.py make OUT [--tmpdir DIR]
      builds the small collection the Studio's tests use, through OBS itself, and
      writes it as OBS saves it.

Exit code 3 when OBS can't be started here (not installed, no X server, no
python3-websocket): the caller skips and says so.
"""
import argparse, base64, hashlib, json, os, secrets, shutil, signal, socket
import struct, subprocess, sys, tempfile, time, zlib

NAME = "corvalith_peer"
CANT_START = 3


def log(*a):
    print("[obs_peer]", *a, file=sys.stderr, flush=True)


try:
    import websocket  # Debian: python3-websocket
except ImportError:
    log("python3-websocket isn't installed")
    sys.exit(CANT_START)


def ini(sections):
    out = []
    for sec, kv in sections.items():
        out.append("[%s]" % sec)
        out += ["%s=%s" % (k, v) for k, v in kv.items()]
        out.append("")
    return "\n".join(out)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_png(path, w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * w for _ in range(h))
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


class Obs:
    """One OBS process with its private config, and an identified session."""

    def __init__(self, tmpdir, collection_text, canvas=(1920, 1080)):
        if shutil.which("obs") is None or shutil.which("xvfb-run") is None:
            log("OBS Studio or xvfb-run isn't installed")
            sys.exit(CANT_START)
        self.tmp = tempfile.mkdtemp(prefix="obs-peer.", dir=tmpdir)
        self.home = os.path.join(self.tmp, "home")
        self.cfg = os.path.join(self.home, ".config")
        self.port = free_port()
        self.password = secrets.token_hex(16)
        obs = os.path.join(self.cfg, "obs-studio")
        prof = os.path.join(obs, "basic", "profiles", NAME)
        scenes = os.path.join(obs, "basic", "scenes")
        os.makedirs(prof)
        os.makedirs(scenes)
        ws = {"FirstLoad": "false", "ServerEnabled": "true", "ServerPort": self.port,
              "AlertsEnabled": "false", "AuthRequired": "true", "ServerPassword": self.password}
        with open(os.path.join(obs, "global.ini"), "w") as f:
            f.write(ini({"General": {"FirstRun": "true", "EnableAutoUpdates": "false",
                                     "ConfirmOnExit": "false"},
                         "Basic": {"Profile": NAME, "ProfileDir": NAME,
                                   "SceneCollection": NAME, "SceneCollectionFile": NAME,
                                   "ConfigOnNewProfile": "false"},
                         "BasicWindow": {"PreviewEnabled": "false", "SysTrayEnabled": "false"},
                         "OBSWebSocket": ws}))
        pc = os.path.join(obs, "plugin_config", "obs-websocket")
        os.makedirs(pc)
        with open(os.path.join(pc, "config.json"), "w") as f:
            json.dump({"first_load": False, "server_enabled": True, "server_port": self.port,
                       "alerts_enabled": False, "auth_required": True,
                       "server_password": self.password}, f)
        w, h = canvas
        with open(os.path.join(prof, "basic.ini"), "w") as f:
            f.write(ini({"General": {"Name": NAME},
                         "Video": {"BaseCX": w, "BaseCY": h, "OutputCX": w, "OutputCY": h,
                                   "FPSType": 0, "FPSCommon": 30, "FPSInt": 30, "FPSNum": 30,
                                   "FPSDen": 1}}))
        self.collection = os.path.join(scenes, NAME + ".json")
        with open(self.collection, "w") as f:
            f.write(collection_text)
        env = {k: v for k, v in os.environ.items() if k in ("PATH", "LANG", "LC_ALL", "USER")}
        rt = os.path.join(self.tmp, "runtime")
        os.makedirs(rt, mode=0o700)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.cfg, XDG_RUNTIME_DIR=rt,
                   LIBGL_ALWAYS_SOFTWARE="1", QT_QPA_PLATFORM="xcb", LANG=env.get("LANG") or "C.UTF-8")
        self.pidfile = os.path.join(self.tmp, "obs.pid")
        self.out = open(os.path.join(self.tmp, "obs-stdout.txt"), "w")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24 -nolisten tcp" % (max(w, 640), max(h, 480)),
               "sh", "-c", 'echo $$ > "$0"; exec obs "$@"', self.pidfile,
               "--minimize-to-tray", "--multi", "--collection", NAME, "--profile", NAME,
               "--disable-missing-files-check"]
        self.launched = time.time()
        self.proc = subprocess.Popen(cmd, env=env, cwd=self.tmp, stdout=self.out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = None
        self.ws = None
        self.n = 0

    def connect(self, limit=60):
        while self.ws is None:
            if self.proc.poll() is not None:
                log("OBS exited early (rc=%s); its output: %s" % (self.proc.returncode, self.out.name))
                sys.exit(CANT_START)
            if self.pid is None and os.path.exists(self.pidfile):
                text = open(self.pidfile).read().strip()
                self.pid = int(text) if text else None
            try:
                self.ws = websocket.create_connection("ws://127.0.0.1:%d" % self.port, timeout=15,
                                                      subprotocols=["obswebsocket.json"])
            except (OSError, websocket.WebSocketException):
                if time.time() - self.launched > limit:
                    log("obs-websocket didn't answer within %d s" % limit)
                    sys.exit(CANT_START)
                time.sleep(0.1)
        hello = json.loads(self.ws.recv())["d"]
        ident = {"rpcVersion": 1, "eventSubscriptions": 0}
        if "authentication" in hello:
            a = hello["authentication"]
            secret = base64.b64encode(hashlib.sha256((self.password + a["salt"]).encode()).digest())
            ident["authentication"] = base64.b64encode(
                hashlib.sha256(secret + a["challenge"].encode()).digest()).decode()
        self.ws.send(json.dumps({"op": 1, "d": ident}))
        if json.loads(self.ws.recv()).get("op") != 2:
            raise RuntimeError("obs-websocket didn't identify the session")
        return time.time() - self.launched

    def req(self, rtype, data=None, check=True):
        self.n += 1
        rid = "r%d" % self.n
        d = {"requestType": rtype, "requestId": rid}
        if data is not None:
            d["requestData"] = data
        self.ws.send(json.dumps({"op": 6, "d": d}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get("op") == 7 and m["d"].get("requestId") == rid:
                st = m["d"]["requestStatus"]
                if check and not st.get("result"):
                    raise RuntimeError("%s failed: %r" % (rtype, st))
                return m["d"].get("responseData", {}) or {}

    def first_frame(self, scenes_wanted, limit=60):
        """Seconds from the launch until the collection is loaded and a frame of it rendered."""
        while True:
            names = [s["sceneName"] for s in self.req("GetSceneList")["scenes"]]
            if len(names) >= scenes_wanted:
                break
            if time.time() - self.launched > limit:
                raise RuntimeError("OBS didn't load the collection's scenes")
            time.sleep(0.02)
        start = self.req("GetStats")["renderTotalFrames"]
        while self.req("GetStats")["renderTotalFrames"] <= start:
            time.sleep(0.005)
        return time.time() - self.launched

    def quit(self, saved=None):
        if self.ws is not None:
            try:
                self.ws.close()
            except Exception:
                pass
        pid = self.pid
        if pid is not None:
            try:
                os.kill(pid, signal.SIGINT)  # OBS 29 saves and shuts down cleanly on SIGINT
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        if saved:
            shutil.copyfile(self.collection, saved)
        shutil.rmtree(self.tmp, ignore_errors=True)


def report(obs):
    scenes = obs.req("GetSceneList")["scenes"]
    out = {"version": obs.req("GetVersion").get("obsVersion"), "scenes": {}, "filters": {}}
    seen = set()

    def items_of(name, group):
        req = "GetGroupSceneItemList" if group else "GetSceneItemList"
        listed = obs.req(req, {"sceneName": name})["sceneItems"]
        rows = []
        for it in listed:
            tr = obs.req("GetSceneItemTransform", {"sceneName": name, "sceneItemId": it["sceneItemId"]})
            rows.append({"id": it["sceneItemId"], "source": it["sourceName"], "group": bool(it.get("isGroup")),
                         "enabled": it["sceneItemEnabled"], "index": it["sceneItemIndex"],
                         "transform": tr["sceneItemTransform"]})
            if it["sourceName"] not in seen:
                seen.add(it["sourceName"])
                flist = obs.req("GetSourceFilterList", {"sourceName": it["sourceName"]}, check=False)
                out["filters"][it["sourceName"]] = flist.get("filters", [])
            if it.get("isGroup") and it["sourceName"] not in out["scenes"]:
                out["scenes"][it["sourceName"]] = items_of(it["sourceName"], True)
        return rows

    for s in scenes:
        out["scenes"][s["sceneName"]] = items_of(s["sceneName"], False)
    return out


SEED = {
    "name": NAME, "current_scene": "Main", "current_program_scene": "Main",
    "scene_order": [{"name": "Main"}, {"name": "Second"}],
    "transitions": [], "current_transition": "Fade", "transition_duration": 300,
    "groups": [], "quick_transitions": [], "modules": {},
}


def make(args):
    tmp = tempfile.mkdtemp(prefix="obs-peer-make.", dir=args.tmpdir)
    pic = os.path.join(tmp, "pic.png")
    write_png(pic, 64, 36, (200, 40, 40))
    # A group needs a collection of its own: obs-websocket 5 can't make one.
    seed = dict(SEED)
    seed["sources"] = [
        {"id": "scene", "versioned_id": "scene", "name": "Main", "settings": {"items": [], "id_counter": 0}},
        {"id": "scene", "versioned_id": "scene", "name": "Second", "settings": {"items": [], "id_counter": 0}},
    ]
    obs = Obs(args.tmpdir, json.dumps(seed), canvas=(640, 360))
    try:
        obs.connect()
        r = obs.req
        r("CreateInput", {"sceneName": "Main", "inputName": "Backdrop", "inputKind": "color_source_v3",
                          "inputSettings": {"color": 4281348144, "width": 640, "height": 360}})
        r("CreateInput", {"sceneName": "Main", "inputName": "Picture", "inputKind": "image_source",
                          "inputSettings": {"file": pic}})
        r("CreateInput", {"sceneName": "Main", "inputName": "Title", "inputKind": "text_ft2_source_v2",
                          "inputSettings": {"text": "Corvalith", "font": {"face": "DejaVu Sans", "size": 32,
                                                                          "style": "Book", "flags": 0}}})
        r("CreateInput", {"sceneName": "Second", "inputName": "Tint", "inputKind": "color_source_v3",
                          "inputSettings": {"color": 4278255360, "width": 320, "height": 180}})
        r("CreateSceneItem", {"sceneName": "Main", "sourceName": "Second"})
        r("CreateSceneItem", {"sceneName": "Second", "sourceName": "Picture"})
        items = {i["sourceName"]: i["sceneItemId"] for i in r("GetSceneItemList", {"sceneName": "Main"})["sceneItems"]}
        r("SetSceneItemTransform", {"sceneName": "Main", "sceneItemId": items["Picture"], "sceneItemTransform": {
            "positionX": 100.5, "positionY": 50.25, "rotation": 12.5, "scaleX": 1.5, "scaleY": 0.75,
            "cropLeft": 4, "cropTop": 2, "alignment": 5}})
        r("SetSceneItemTransform", {"sceneName": "Main", "sceneItemId": items["Second"], "sceneItemTransform": {
            "positionX": 320.0, "positionY": 180.0, "boundsType": "OBS_BOUNDS_SCALE_INNER",
            "boundsWidth": 160.0, "boundsHeight": 90.0, "alignment": 0}})
        r("SetSceneItemEnabled", {"sceneName": "Main", "sceneItemId": items["Title"], "sceneItemEnabled": False})
        r("CreateSourceFilter", {"sourceName": "Picture", "filterName": "Tone", "filterKind": "color_filter_v2",
                                 "filterSettings": {"saturation": 0.30000001, "gamma": 0.1}})
        r("CreateSourceFilter", {"sourceName": "Picture", "filterName": "Edges", "filterKind": "crop_filter",
                                 "filterSettings": {"left": 2, "right": 2}})
        r("CreateSourceFilter", {"sourceName": "Backdrop", "filterName": "Key", "filterKind": "chroma_key_filter_v2",
                                 "filterSettings": {"similarity": 420}})
        r("SetSourceFilterEnabled", {"sourceName": "Backdrop", "filterName": "Key", "filterEnabled": False})
        r("SetCurrentProgramScene", {"sceneName": "Main"})
    finally:
        obs.quit(saved=os.path.join(tmp, "saved.json"))
    # The group goes in through OBS's own loading, then OBS saves the collection again.
    doc = json.load(open(os.path.join(tmp, "saved.json")))
    by_name = {s["name"]: s for s in doc["sources"]}
    tint_item = dict(next(i for i in by_name["Second"]["settings"]["items"]), name="Tint", id=7)
    group = {"id": "group", "versioned_id": "group", "name": "Pair", "uuid": "5f5f5f5f5f5f5f5f5f5f5f5f5f5f5f5f",
             "settings": {"items": [dict(tint_item, id=1, pos={"x": 0.0, "y": 0.0}),
                                    dict(tint_item, id=2, pos={"x": 40.0, "y": 30.0}, visible=True)],
                          "id_counter": 2, "custom_size": False, "cx": 360, "cy": 210},
             "mixers": 0, "volume": 1.0, "enabled": True, "flags": 0, "filters": []}
    doc["sources"].append(group)
    main = by_name["Main"]["settings"]
    pair_item = dict(main["items"][0], name="Pair", id=main["id_counter"] + 1,
                     pos={"x": 20.0, "y": 200.0}, source_uuid=group["uuid"])
    main["items"].append(pair_item)
    main["id_counter"] += 1
    obs = Obs(args.tmpdir, json.dumps(doc), canvas=(640, 360))
    try:
        obs.connect()
        obs.req("GetSceneList")
    finally:
        obs.quit(saved=args.out)
    shutil.rmtree(tmp, ignore_errors=True)
    log("wrote", args.out)


def load(args):
    text = open(args.collection).read()
    w, h = (int(v) for v in args.canvas.split("x"))
    obs = Obs(args.tmpdir, text, canvas=(w, h))
    try:
        ready = obs.connect()
        first = obs.first_frame(len(json.loads(text).get("scene_order", [])) or 1)
        out = report(obs)
        out["ready_s"] = round(ready, 3)
        out["first_frame_s"] = round(first, 3)
    finally:
        obs.quit(saved=args.saved)
    print(json.dumps(out))


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="mode", required=True)
    m = sub.add_parser("make")
    m.add_argument("out")
    m.add_argument("--tmpdir", default=None)
    l = sub.add_parser("load")
    l.add_argument("collection")
    l.add_argument("--saved", default=None)
    l.add_argument("--canvas", default="1920x1080")
    l.add_argument("--tmpdir", default=None)
    args = p.parse_args()
    # obs-websocket listens on every interface: inside a network namespace of our own
    # only this process reaches it.
    if os.environ.get("OBS_PEER_NETNS") is None and shutil.which("unshare") and \
            subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode == 0:
        os.environ["OBS_PEER_NETNS"] = "1"
        os.execvp("unshare", ["unshare", "-n", "sh", "-c", 'ip link set lo up 2>/dev/null; exec "$@"', "_",
                              sys.executable, *sys.argv])
    (make if args.mode == "make" else load)(args)


if __name__ == "__main__":
    main()
