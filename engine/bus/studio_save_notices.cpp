/*
 * Turns a failed or retried save of a Studio file into a notice and publishes it on the live bus.
 * The file's name and its parent folder choose the words for what was being saved, and also form
 * the key. The error then supplies the end of the sentence, while the system's own wording goes
 * into the detail.
 */
#include "engine/bus/notice.hpp"
#include "engine/bus/studio_save_notices.hpp"

#include <cerrno>
#include <utility>

#include "engine/bus/live_bus.hpp"

namespace corvalith::engine {

namespace {

// The folder is tried before the file name, so profiles/library.json is "your Studio settings" and
// not the list of scenes.
std::string description(const std::string& folder, const std::string& file) {
  if (folder == "profiles") return "your Studio settings";
  if (folder == "collections") return "your scenes";
  if (file == "library.json") return "your list of scenes and settings";
  if (file == "session.json") return "the Studio's session note";
  return "a Studio file";
}

// Returns the end of the sentence with its punctuation, a bare full stop when the cause has no
// wording here. The system code is looked at first, so 32 or 33 decides even when the kind is
// missing or says something else.
std::string reason(const save_failure::Io& io) {
  constexpr std::string_view kInUse = ": the file is in use by another program.";
  if (io.os_code == 32 || io.os_code == 33) return std::string(kInUse);
  if (!io.kind) return ".";
  switch (*io.kind) {
    case std::errc::no_such_file_or_directory: return ": its folder is missing.";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted: return ": Corvalith isn't allowed to write there.";
    case std::errc::operation_would_block:
    case std::errc::device_or_resource_busy:
    case std::errc::text_file_busy: return std::string(kInUse);
    case std::errc::no_space_on_device: return ": the disk is full. Free some space.";
    default: break;
  }
#ifdef EDQUOT
  // std::errc has no name for an exceeded disk quota, so the raw errno value is compared, where
  // the platform defines one.
  if (static_cast<int>(*io.kind) == EDQUOT) return ": the disk is full. Free some space.";
#endif
  return ".";
}

}  // namespace

Notice studio_save_notice(const StudioSaveFailure& failure) {
  std::string file = failure.path.filename().string();
  // A path that ends in a slash has no file name: "/data/profiles/" gets the key
  // "save:profiles/file".
  if (file.empty()) file = "file";
  const std::string folder = failure.path.has_parent_path() ? failure.path.parent_path().filename().string() : "";
  const std::string what = description(folder, file);
  Notice notice{.key = "save:" + folder + "/" + file};
  if (std::holds_alternative<save_failure::Retrying>(failure.what)) {
    notice.message = "Saving " + what + " again.";
    notice.level = NoticeLevel::Info;
    return notice;
  }
  // Whatever isn't Retrying is Io, as the variant has just these two; with a third alternative
  // this get would throw.
  const auto& io = std::get<save_failure::Io>(failure.what);
  notice.message = "Couldn't save " + what + reason(io);
  notice.level = NoticeLevel::Warn;
  notice.detail = io.text;
  return notice;
}

void post_notice(Engine& engine, std::string key, NoticeLevel level, std::string message) {
  publish_notice(engine, Notice{.message = std::move(message), .key = std::move(key), .level = level});
}

void notify_studio_save_failure(Engine& engine, const StudioSaveFailure& failure) {
  publish_notice(engine, studio_save_notice(failure));
}

}  // namespace corvalith::engine
