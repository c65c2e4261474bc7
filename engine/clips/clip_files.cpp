/*
 * Decides whether a clip id may name a file in the clips folder, and builds the errors for the
 * answers. find_clip_file applies the name rules to the text first, then looks at the disk, and
 * gives the same clip_not_found for every refusal. It doesn't ask whether the clip is being
 * recorded; ensure_not_recording is a separate call.
 */
#include "engine/clips/clip_files.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "base/text/ascii.hpp"
#include "base/text/device_names.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::engine {

namespace {

ActionError bad_name(std::string_view reason) {
  return action_error_new(400, "bad_clip_name", "That isn't a usable file name: " + std::string(reason) + ".",
                          "Use letters, numbers, spaces, - and _.");
}

bool has_forbidden_char(std::string_view name) {
  if (name.find("..") != std::string_view::npos) return true;
  if (name.find_first_of("/\\:*?\"<>|") != std::string_view::npos) return true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20, which
    // would refuse every accented letter.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

// Also true when the entry is missing or can't be read. symlink_status looks at the link itself,
// not at its target.
bool is_dir_or_link(const std::filesystem::path& p, std::error_code& ec) {
  const auto st = std::filesystem::symlink_status(p, ec);
  return ec || st.type() == std::filesystem::file_type::not_found ||
         st.type() == std::filesystem::file_type::directory || st.type() == std::filesystem::file_type::symlink;
}

}  // namespace

std::expected<std::string, ActionError> check_clip_name(std::string_view name) {
  // The empty check must come first, as front() and back() below need a character. Both limits
  // count: 101 two-byte letters are few enough characters but 202 bytes, so they are refused.
  if (name.empty() || name.size() > 200 || base::count_chars(name) > 128) {
    return std::unexpected(bad_name("it is empty or too long"));
  }
  if (name.front() == ' ' || name.back() == ' ' || name.front() == '.' || name.back() == '.') {
    return std::unexpected(bad_name("no space or dot at the ends"));
  }
  if (has_forbidden_char(name)) return std::unexpected(bad_name("it has a character a file name can't have"));
  if (base::is_windows_device_name(name)) return std::unexpected(bad_name("it is a name Windows keeps"));
  return std::string(name);
}

std::optional<std::string> clip_extension(const std::filesystem::path& name) {
  const std::string file = name.filename().string();
  const auto dot = file.rfind('.');
  // A leading dot starts no extension, so ".mp4" has none.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string ext = base::ascii_lower(std::string_view(file).substr(dot + 1));
  if (ext == "mp4" || ext == "mov" || ext == "mkv") return ext;
  return std::nullopt;
}

ActionError clip_not_found_error() {
  return action_error_new(404, "clip_not_found", "That clip isn't in the folder any more.",
                          "Reload the list; it may have been moved or deleted.");
}

ActionError clip_in_use_error() {
  return action_error_new(409, "clip_in_use", "That clip is still being recorded.",
                          "Stop the recording first, then it is yours to trim, rename or send.");
}

std::expected<std::filesystem::path, ActionError> find_clip_file(const std::filesystem::path& folder,
                                                                 std::string_view id) {
  // The name is checked before the join, because joining an absolute path would replace the
  // folder.
  if (!check_clip_name(id) || !clip_extension(std::filesystem::path(id)))
    return std::unexpected(clip_not_found_error());
  auto joined = folder / std::filesystem::path(id);
  std::error_code ec;
  // This must come before canonical, which follows links and would hide them.
  if (is_dir_or_link(joined, ec)) return std::unexpected(clip_not_found_error());
  const auto root = std::filesystem::canonical(folder, ec);
  if (ec) return std::unexpected(clip_not_found_error());
  const auto found = std::filesystem::canonical(joined, ec);
  if (ec) return std::unexpected(clip_not_found_error());
  // Compares whole path components: for the root /clips, /clips2/a.mp4 differs at its first name,
  // where a plain text prefix would match.
  auto [r, f] = std::ranges::mismatch(root, found);
  if (r != root.end()) return std::unexpected(clip_not_found_error());
  return joined;
}

std::expected<void, ActionError> ensure_not_recording(const std::set<std::string>& recording, std::string_view id) {
  if (recording.contains(std::string(id))) return std::unexpected(clip_in_use_error());
  return {};
}

// False when either path can't be resolved, so a missing file isn't even the same as itself.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const auto ca = std::filesystem::canonical(a, ec);
  if (ec) return false;
  const auto cb = std::filesystem::canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace corvalith::engine
