/*
 * Builds the library's clip list from a folder. scan_clips walks the directory and hands each name
 * to clip_entry, which returns an entry for a regular clip file and nothing for the rest; the
 * entries left after the search are sorted and cut to the limit. A file that can't be read is
 * skipped, while a failure of the directory walk itself fails the whole scan.
 */
#include "engine/clips/clip_list.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/clips/clip_files.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ClipEntry, "ClipEntry", json::field("id", &ClipEntry::id),
                           json::field("name", &ClipEntry::name), json::field("kind", &ClipEntry::kind),
                           json::field("ext", &ClipEntry::ext), json::field("size", &ClipEntry::size),
                           json::field("modified", &ClipEntry::modified),
                           json::field("has_captions", &ClipEntry::has_captions))

namespace {

namespace fs = std::filesystem;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of non-ASCII text can be where char is signed.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Takes the name without its extension, and the first match wins: "Replay 1 trimmed" is a replay,
// not an edit. The endings include their space, so a clip named just "trimmed" is a recording.
std::string kind_of(std::string_view name) {
  const std::string n = lower_ascii(name);
  if (n.starts_with("replay")) return "replay";
  if (n.ends_with(" vertical")) return "vertical";
  if (n.starts_with("compilation") || n.ends_with(" trimmed") || n.ends_with(" captioned")) return "edit";
  return "recording";
}

// File times count from the file clock's own epoch, so they are converted to system time before
// the milliseconds are taken.
std::int64_t unix_ms(fs::file_time_type t) {
  const auto system = std::chrono::file_clock::to_sys(t);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
  return std::max<std::int64_t>(ms, 0);
}

}  // namespace

std::optional<ClipEntry> clip_entry(const fs::path& folder, std::string_view file_name) {
  // Checked before the name is joined to the folder, since joining an absolute path would replace
  // the folder.
  if (file_name.starts_with('.') || !check_clip_name(file_name)) return std::nullopt;
  auto ext = clip_extension(fs::path(file_name));
  if (!ext) return std::nullopt;
  const fs::path path = folder / fs::path(file_name);
  std::error_code ec;
  // symlink_status doesn't follow links, so a link to a clip reports itself as a link and is
  // turned away.
  const auto st = fs::symlink_status(path, ec);
  if (ec || st.type() != fs::file_type::regular) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  // The file can vanish between these calls; it then counts as no clip.
  if (ec) return std::nullopt;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  auto captions = path;
  // Only the last extension is swapped: "a.b.mp4" looks for "a.b.srt". The file's content isn't
  // read, so an empty one counts, and a missing one just leaves has_captions false.
  captions.replace_extension("srt");
  const auto cst = fs::symlink_status(captions, ec);
  const bool has_captions = !ec && cst.type() != fs::file_type::not_found && cst.type() != fs::file_type::directory &&
                            cst.type() != fs::file_type::symlink;
  const std::string id(file_name);
  return ClipEntry{.id = id,
                   .name = id.substr(0, id.rfind('.')),
                   .kind = kind_of(id.substr(0, id.rfind('.'))),
                   .ext = std::move(*ext),
                   .size = size,
                   .modified = unix_ms(written),
                   .has_captions = has_captions};
}

std::expected<std::vector<ClipEntry>, ActionError> scan_clips(const fs::path& folder, std::string_view search) {
  const std::string wanted = lower_ascii(base::trim(search));
  std::vector<ClipEntry> clips;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return clips;
  // The error is tested before the iterator is used, and increment(ec) reports a failure where ++
  // would throw. Either kind of failure ends the loop and is answered below, dropping the clips
  // found so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The id must stay equal to the file name, so a name that isn't UTF-8 is left out instead of
    // repaired.
    if (!base::valid_utf8(name)) continue;
    auto entry = clip_entry(folder, name);
    if (!entry) continue;
    // Looks in the name without its extension, so searching "mp4" doesn't match "Clip.mp4". An
    // empty search keeps every clip.
    if (!wanted.empty() && lower_ascii(entry->name).find(wanted) == std::string::npos) continue;
    clips.push_back(std::move(*entry));
  }
  if (ec) {
    return std::unexpected(
        action_error_unprocessable("folder_unreadable", "The recordings folder can't be read: " + ec.message() + ".",
                                   "Pick another folder in Settings, or check this one is still there."));
  }
  // Directory order is unspecified, so equal times are ordered by id to give the same list on each
  // scan.
  std::ranges::sort(clips, [](const ClipEntry& a, const ClipEntry& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.id < b.id;
  });
  // Cut after sorting, so the oldest clips are the ones dropped.
  if (clips.size() > kListedClipsMax) clips.resize(kListedClipsMax);
  return clips;
}

}  // namespace corvalith::engine
