// Tests only: a small OBS behind the fake obs-websocket server, holding
// scenes with their items, inputs, the program scene and the stream flag,
// and answering the requests that put things into OBS and take them out as
// OBS 29 does (600 for what it doesn't have). A test can refuse one request
// type, and reads back what OBS holds to compare it with what it held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "obs/testing/fake_obs.hpp"

namespace corvalith::obs::testing {

struct ModelItem {
  std::int64_t id = 0;
  std::string source;
  bool enabled = true;
  // Ids count in this comparison, and every reset hands out new ones, so two states with the same
  // items compare equal only once both have been through without_ids.
  bool operator==(const ModelItem&) const = default;
};

struct ModelScene {
  std::string name;
  std::vector<ModelItem> items;  // bottom first
  bool operator==(const ModelScene&) const = default;
};

struct ModelInput {
  std::string kind;
  json::Value settings = json::Value::object();
  bool operator==(const ModelInput&) const = default;
};

// What OBS holds; items compared without their ids.
struct ModelState {
  std::vector<ModelScene> scenes;  // top first, as OBS lists them
  std::map<std::string, ModelInput> inputs;
  // Empty means no program scene: GetSceneList then gives a null name, while
  // GetCurrentProgramScene answers 600.
  std::optional<std::string> program;
  bool operator==(const ModelState&) const = default;
};

// The fake server comes in through handler() and the test through the other public methods. All of
// them take the same mutex, so a request is answered against a whole state, never a half-changed
// one. A reset replaces only the state: refusals, recorded transforms and the stream flag carry
// over.
class ObsModel {
 public:
  explicit ObsModel(ModelState state) { reset(std::move(state)); }

  // OBS holds this instead, with fresh item ids.
  void reset(ModelState state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
    for (auto& s : state_.scenes) {
      // Ids in the given state are overwritten. The counter is never wound back, so an id a client
      // kept from before the reset gets 600 instead of hitting some other item.
      for (auto& i : s.items) i.id = next_id_++;
    }
  }

  FakeObs::Handler handler() {
    // The lambda holds a bare `this`, so the model must outlive whatever keeps the handler.
    return [this](const std::string& type, const json::Value& data) { return answer(type, data); };
  }

  ModelState state() const {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so later requests don't change what the test is comparing.
    return state_;
  }
  void set_streaming(bool on) {
    std::lock_guard lock(mutex_);
    streaming_ = on;
  }
  // Every request of this type is refused with the status, until cleared.
  void refuse(std::string type, std::uint16_t code = 605) {
    std::lock_guard lock(mutex_);
    // One status per type: refusing the same type again replaces the earlier status.
    refused_[std::move(type)] = code;
  }
  void clear_refusals() {
    std::lock_guard lock(mutex_);
    refused_.clear();
  }
  // The request data of each SetSceneItemTransform that found its item, in order of arrival. They
  // are kept apart from ModelState, so a transform doesn't show up when states are compared.
  std::vector<json::Value> transforms() const {
    std::lock_guard lock(mutex_);
    return transforms_;
  }

 private:
  // A missing key and a value that isn't a string both come back as an empty string, so a lookup
  // by name then ends in the ordinary 600 rather than an exception.
  static std::string text(const json::Value& d, const char* key) {
    return d.contains(key) && d[key].is_string() ? d[key].get<std::string>() : std::string();
  }
  // Points into state_.scenes, so the result is good only while the caller holds the lock and
  // until a scene is inserted or erased.
  ModelScene* scene(const std::string& name) {
    for (auto& s : state_.scenes) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  // Inputs and scenes share one set of names, as in OBS, so a new input can't take a scene's name
  // or the other way round.
  bool source_exists(const std::string& name) { return state_.inputs.contains(name) || scene(name) != nullptr; }
  static FakeReply missing() { return {600, json::Value::object()}; }
  static FakeReply ok(json::Value data = json::Value::object()) { return {100, std::move(data)}; }

  FakeReply answer(const std::string& type, const json::Value& d) {
    // Held for the whole request. The private helpers rely on it and don't lock; calling a public
    // method such as state() from here would lock the same mutex twice.
    std::lock_guard lock(mutex_);
    // Checked before anything else, so a refused request changes nothing and records no transform.
    // Even a type the model doesn't handle gets the chosen status instead of 204.
    if (auto it = refused_.find(type); it != refused_.end()) return {it->second, json::Value::object()};
    if (type == "GetSceneList") {
      json::Value out = json::Value::object();
      out["currentProgramSceneName"] = state_.program ? json::Value(*state_.program) : json::Value();
      out["scenes"] = json::Value::array();
      const auto n = state_.scenes.size();
      for (std::size_t i = 0; i < n; ++i) {
        json::Value s = json::Value::object();
        s["sceneName"] = state_.scenes[i].name;
        // Indexes count from the bottom while the vector is top first: of three scenes the first
        // gets 2 and the last gets 0.
        s["sceneIndex"] = n - 1 - i;
        out["scenes"].push_back(std::move(s));
      }
      return ok(std::move(out));
    }
    if (type == "GetSceneItemList") {
      auto* s = scene(text(d, "sceneName"));
      if (!s) return missing();
      json::Value out = json::Value::object();
      out["sceneItems"] = json::Value::array();
      for (std::size_t i = 0; i < s->items.size(); ++i) {
        const auto& item = s->items[i];
        json::Value it = json::Value::object();
        it["sourceName"] = item.source;
        it["sceneItemId"] = item.id;
        // Items are stored bottom first, so here the position is the index as it stands, unlike
        // the scenes above.
        it["sceneItemIndex"] = i;
        // An item that shows another scene has no entry in inputs, and its answer goes out without
        // an inputKind.
        if (auto in = state_.inputs.find(item.source); in != state_.inputs.end()) it["inputKind"] = in->second.kind;
        out["sceneItems"].push_back(std::move(it));
      }
      return ok(std::move(out));
    }
    if (type == "GetSceneItemEnabled" || type == "SetSceneItemEnabled" || type == "SetSceneItemIndex" ||
        type == "RemoveSceneItem" || type == "SetSceneItemTransform") {
      auto* s = scene(text(d, "sceneName"));
      if (!s) return missing();
      const auto id = d["sceneItemId"].get<std::int64_t>();
      // The id is looked for in the named scene only; an id that belongs to another scene is
      // answered with 600.
      auto it = std::find_if(s->items.begin(), s->items.end(), [&](const ModelItem& i) { return i.id == id; });
      if (it == s->items.end()) return missing();
      if (type == "GetSceneItemEnabled") return ok(json::Value{{"sceneItemEnabled", it->enabled}});
      if (type == "SetSceneItemEnabled") it->enabled = d["sceneItemEnabled"].get<bool>();
      // The erase invalidates `it`. The lines below act only on other types, so none of them
      // touches it afterwards.
      if (type == "RemoveSceneItem") s->items.erase(it);
      if (type == "SetSceneItemTransform") transforms_.push_back(d);
      if (type == "SetSceneItemIndex") {
        ModelItem moved = *it;
        s->items.erase(it);
        // The target is counted after the item is taken out. Moving A to 2 in A, B, C leaves B, C,
        // inserts at min(2, 2) and gives B, C, A; an index of 9 is cut to 2 and ends the same way.
        const auto at = std::min<std::size_t>(d["sceneItemIndex"].get<std::size_t>(), s->items.size());
        s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), moved);
      }
      return ok();
    }
    if (type == "GetInputList") {
      json::Value out = json::Value::object();
      out["inputs"] = json::Value::array();
      const std::string kind = text(d, "inputKind");
      for (const auto& [name, input] : state_.inputs) {
        // Without an inputKind in the request the filter is off and every input is listed, in name
        // order because the map is sorted.
        if (!kind.empty() && input.kind != kind) continue;
        out["inputs"].push_back(json::Value{{"inputName", name}, {"inputKind", input.kind},
                                            {"unversionedInputKind", input.kind}});
      }
      return ok(std::move(out));
    }
    if (type == "SetInputName") {
      auto from = state_.inputs.find(text(d, "inputName"));
      if (from == state_.inputs.end()) return missing();
      const std::string to = text(d, "newInputName");
      if (source_exists(to)) return {601, json::Value::object()};
      // Inserting into a std::map leaves `from` valid, so the entry can be copied to its new key
      // first and erased after.
      state_.inputs[to] = from->second;
      // Copied out because the key dies with the erase, and the loop below still needs it to
      // rename the items that show this input.
      const std::string old = from->first;
      state_.inputs.erase(from);
      for (auto& s : state_.scenes) {
        for (auto& i : s.items) {
          if (i.source == old) i.source = to;
        }
      }
      return ok();
    }
    if (type == "SetSceneName") {
      auto* s = scene(text(d, "sceneName"));
      if (!s) return missing();
      const std::string to = text(d, "newSceneName");
      if (source_exists(to)) return {601, json::Value::object()};
      const std::string old = s->name;
      s->name = to;
      // The program scene is kept by name, so it has to follow the rename.
      if (state_.program == old) state_.program = to;
      return ok();
    }
    if (type == "CreateScene") {
      const std::string name = text(d, "sceneName");
      if (source_exists(name)) return {601, json::Value::object()};
      // The front of the vector is the top of the list, so a new scene gets the highest
      // sceneIndex.
      state_.scenes.insert(state_.scenes.begin(), ModelScene{name, {}});
      return ok(json::Value{{"sceneUuid", "uuid-" + name}});
    }
    if (type == "CreateInput") {
      auto* s = scene(text(d, "sceneName"));
      if (!s) return missing();
      const std::string name = text(d, "inputName");
      // Both checks come before any write, so a 600 or 601 leaves the inputs and the scene as they
      // were.
      if (source_exists(name)) return {601, json::Value::object()};
      state_.inputs[name] = ModelInput{text(d, "inputKind"), d["inputSettings"]};
      // The counter moves on only in the reply below, so item and answer carry the same id: with
      // next_id_ at 7 both say 7 and the next item gets 8.
      s->items.push_back({next_id_, name, true});
      return ok(json::Value{{"inputUuid", "uuid-" + name}, {"sceneItemId", next_id_++}});
    }
    if (type == "GetInputSettings") {
      auto in = state_.inputs.find(text(d, "inputName"));
      if (in == state_.inputs.end()) return missing();
      return ok(json::Value{{"inputKind", in->second.kind}, {"inputSettings", in->second.settings}});
    }
    if (type == "SetInputSettings") {
      auto in = state_.inputs.find(text(d, "inputName"));
      if (in == state_.inputs.end()) return missing();
      // Merges key by key: settings of url "a" and width 800, given only url "b", become url "b"
      // and width 800.
      for (const auto& [k, v] : d["inputSettings"].items()) in->second.settings[k] = v;
      return ok();
    }
    if (type == "CreateSceneItem") {
      auto* s = scene(text(d, "sceneName"));
      const std::string source = text(d, "sourceName");
      // The source may be an input or another scene, and it may already be in this scene; each
      // call adds one more item on top.
      if (!s || !source_exists(source)) return missing();
      s->items.push_back({next_id_, source, d.value("sceneItemEnabled", true)});
      return ok(json::Value{{"sceneItemId", next_id_++}});
    }
    if (type == "GetVideoSettings") return ok(json::Value{{"baseWidth", 1920}, {"baseHeight", 1080}});
    if (type == "RemoveInput") {
      const std::string name = text(d, "inputName");
      if (!state_.inputs.erase(name)) return missing();
      // Taking an input out also takes out its items in every scene, so no item is left naming a
      // source that is gone.
      for (auto& s : state_.scenes) std::erase_if(s.items, [&](const ModelItem& i) { return i.source == name; });
      return ok();
    }
    if (type == "RemoveScene") {
      const std::string name = text(d, "sceneName");
      if (!scene(name)) return missing();
      std::erase_if(state_.scenes, [&](const ModelScene& s) { return s.name == name; });
      // A scene can itself be an item in other scenes, so those items go with it.
      for (auto& s : state_.scenes) std::erase_if(s.items, [&](const ModelItem& i) { return i.source == name; });
      return ok();
    }
    if (type == "SetCurrentProgramScene") {
      const std::string name = text(d, "sceneName");
      if (!scene(name)) return missing();
      state_.program = name;
      return ok();
    }
    if (type == "GetCurrentProgramScene") {
      if (!state_.program) return missing();
      return ok(json::Value{{"currentProgramSceneName", *state_.program}});
    }
    if (type == "GetSceneItemId") {
      auto* s = scene(text(d, "sceneName"));
      if (!s) return missing();
      const std::string source = text(d, "sourceName");
      for (const auto& i : s->items) {
        // When a source is in the scene more than once, the lowest item wins, since items run
        // bottom first.
        if (i.source == source) return ok(json::Value{{"sceneItemId", i.id}});
      }
      return missing();
    }
    if (type == "GetStreamStatus") return ok(json::Value{{"outputActive", streaming_}});
    if (type == "GetSpecialInputs") {
      return ok(json::Value{{"desktop1", "Desktop Audio"}, {"desktop2", nullptr}, {"mic1", nullptr},
                            {"mic2", nullptr}, {"mic3", nullptr}, {"mic4", nullptr}});
    }
    // Any type not handled above ends here, so a client that starts using a new request sees 204
    // until the model learns it.
    return {204, json::Value::object()};
  }

  // Guards every member below; mutable so that the const readers can lock it too.
  mutable std::mutex mutex_;
  ModelState state_;
  std::int64_t next_id_ = 1;
  bool streaming_ = false;
  std::map<std::string, std::uint16_t> refused_;
  std::vector<json::Value> transforms_;
};

// The state with item ids left out, so a take-out that re-adds nothing compares equal.
inline ModelState without_ids(ModelState s) {
  for (auto& scene : s.scenes) {
    for (auto& i : scene.items) i.id = 0;
  }
  return s;
}

}  // namespace corvalith::obs::testing
