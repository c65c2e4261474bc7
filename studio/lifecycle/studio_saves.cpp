#include "studio/lifecycle/studio_saves.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

void queue_text(const std::filesystem::path& path, std::string text) {
  store::enqueue_save(path, store::SaveJob{store::SaveJob::Save{std::move(text), store::default_save_writer()}});
}

}  // namespace

void save_studio_files(bool skip, Stage& stage, const std::filesystem::path& path) {
  if (skip) return;
  auto doc = stage.document.read();
  if (!doc) {
    base::log_warn(kTarget, "the Studio's scenes couldn't be saved error={} file={}", to_text(doc.error()),
                   path.string());
    return;
  }
  json::Value copy = **doc;
  copy["name"] = "Corvalith";
  queue_text(path, json::value_to_pretty_text(copy));
}

void save_studio_json(const std::filesystem::path& path, const json::Value& value) {
  queue_text(path, json::value_to_pretty_text(value));
}

void write_studio_activity(const std::filesystem::path& data_folder, const std::optional<Recovered>& activity) {
  const auto path = session_note_path(data_folder);
  if (!activity) {
    store::enqueue_save(path, store::SaveJob{store::SaveJob::Remove{}});
    return;
  }
  queue_text(path, session_note_text(*activity));
}

}  // namespace corvalith::studio
