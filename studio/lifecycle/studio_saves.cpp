#include "studio/lifecycle/studio_saves.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// Held across the check and the queueing, so no write passes the check before the
// finish and reaches the queue after the removal.
struct MarkerFinish {
  std::mutex lock;
  bool finished = false;
};
MarkerFinish& marker_finish() {
  static MarkerFinish finish;
  return finish;
}

void queue_text(const std::filesystem::path& path, std::string text) {
  store::enqueue_save(path, store::SaveJob{store::SaveJob::Save{std::move(text), store::default_save_writer()}});
}

// The text the collection's file holds: the document under the name "Corvalith".
// The name is swapped in place for the serialising and put back, as a copy of a
// large collection costs far more than writing its text.
std::optional<std::string> collection_text(Stage& stage, const std::filesystem::path& path) {
  if (auto doc = stage.document.write(); doc && (**doc).is_object()) {
    json::Value& d = **doc;
    struct NameSwap {
      json::Value& document;
      std::optional<json::Value> old_name;
      explicit NameSwap(json::Value& d) : document(d) {
        if (auto at = d.find("name"); at != d.end()) old_name = std::exchange(*at, json::Value("Corvalith"));
        else d["name"] = "Corvalith";
      }
      ~NameSwap() {
        if (old_name) {
          document["name"] = std::move(*old_name);
        } else {
          document.erase("name");
        }
      }
    } swap(d);
    return json::value_to_pretty_text(d);
  }
  auto doc = stage.document.read();
  if (!doc) {
    base::log_warn(kTarget, "the Studio's scenes couldn't be saved error={} file={}", to_text(doc.error()),
                   path.string());
    return std::nullopt;
  }
  json::Value copy = **doc;
  copy["name"] = "Corvalith";
  return json::value_to_pretty_text(copy);
}

}  // namespace

void save_studio_files(bool skip, Stage& stage, const std::filesystem::path& path) {
  if (skip) return;
  if (auto text = collection_text(stage, path)) queue_text(path, std::move(*text));
}

void save_studio_json(const std::filesystem::path& path, const json::Value& value) {
  queue_text(path, json::value_to_pretty_text(value));
}

void save_studio_text(const std::filesystem::path& path, std::string text) { queue_text(path, std::move(text)); }

void write_studio_activity(const std::filesystem::path& data_folder, const std::optional<Recovered>& activity) {
  const auto path = session_note_path(data_folder);
  auto& finish = marker_finish();
  const std::lock_guard lock(finish.lock);
  if (activity && finish.finished) return;
  if (!activity) {
    store::enqueue_save(path, store::SaveJob{store::SaveJob::Remove{}});
    return;
  }
  queue_text(path, session_note_text(*activity));
}

void finish_session_marker() {
  auto& finish = marker_finish();
  const std::lock_guard lock(finish.lock);
  finish.finished = true;
}

}  // namespace corvalith::studio
