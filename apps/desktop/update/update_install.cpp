/*
 * Unpacks a release archive into a new folder beside the installed one and then points the
 * "current" link at it. unpack_update comes first, and the folder it returns is what
 * switch_to_release expects. Both steps prepare their result under a temporary name and put it in
 * place with a rename, so an interruption leaves leftovers that the next try clears away. The
 * functions keep no state in memory between calls; what they share is the layout of the parent
 * folder.
 */
#include "apps/desktop/update/update_install.hpp"

#include <sys/stat.h>


#include "base/text/ascii.hpp"
#include "store/archive/zip_reader.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::desktop {

namespace {

UpdateFailure install_failed(const UpdateConfig& c, std::string_view what) {
  const std::string page = c.download_page.empty() ? std::string("the release page") : c.download_page;
  return {"install_failed", "Something went wrong while installing (" + std::string(what) + ").",
          "Corvalith keeps running the current version. Try again, or download from " + page + "."};
}

// The version comes from the feed and becomes part of folder names, so it must be a single path
// part. A "/" isn't in the permitted set, which rules out "../x".
bool version_is_plain(std::string_view v) {
  if (v.empty() || v.size() > 64) return false;
  for (const char c : v) {
    const bool ok = base::is_ascii_alnum(c) || c == '.' || c == '-' || c == '+' || c == '_';
    if (!ok) return false;
  }
  return v != "." && v != "..";
}

}  // namespace

UpdateFailure install_failed_failure(const UpdateConfig& config, std::string_view what) {
  return install_failed(config, what);
}

bool safe_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const char c : name) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall under the control
    // character test; the cast prevents that.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || b < 0x20 || b == 0x7f) return false;
  }
  std::string_view rest = name;
  // Walks the name part by part. "bin/" yields "bin" and then nothing is left, so it passes;
  // "a//b" yields an empty part followed by a slash and fails.
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // An empty part is allowed only as the end of a folder entry ("bin/").
    if (part == "." || part == ".." || (part.empty() && slash != std::string_view::npos)) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

std::expected<std::filesystem::path, UpdateFailure> unpack_update(std::span<const std::uint8_t> archive,
                                                                  std::string_view version,
                                                                  const std::filesystem::path& install_dir,
                                                                  const UpdateConfig& config) {
  if (!version_is_plain(version)) return std::unexpected(install_failed(config, "the version isn't a plain name"));
  const auto parent = install_dir.parent_path();
  const auto release = parent / ("corvalith-" + std::string(version));
  const auto partial = parent / ("corvalith-" + std::string(version) + ".partial");
  const auto zip_path = parent / ("corvalith-" + std::string(version) + ".zip.partial");
  std::error_code ec;
  // Clears what an interrupted attempt left behind, so that no old files mix into the new release.
  // Its error is overwritten by the next call, whose result is the one that decides.
  std::filesystem::remove_all(partial, ec);
  std::filesystem::create_directories(partial, ec);
  if (ec) {
    return std::unexpected(UpdateFailure{
        "no_permission", "Corvalith isn't allowed to replace itself where it's installed.",
        "Install the update from " + (config.download_page.empty() ? std::string("the release page") : config.download_page) +
            " with an account that may change the app."});
  }
  // Every failure after the folder was created goes through here, so neither temporary item stays.
  // It uses its own error code, so a failed cleanup can't hide the first cause.
  const auto fail = [&](std::string_view what) {
    std::error_code ignored;
    std::filesystem::remove_all(partial, ignored);
    std::filesystem::remove(zip_path, ignored);
    return std::unexpected(install_failed(config, what));
  };
  // A true result means an error. The bytes go to disk because the reader opens a path.
  if (store::system_file_ops().write_synced(
          zip_path, std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()))) {
    return fail("the download couldn't be written");
  }
  auto zip = store::ZipReader::open(zip_path);
  if (!zip) return fail("the download isn't a release archive");
  bool has_program = false;
  for (std::uint64_t i = 0; i < zip->entry_count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return fail("an entry can't be read");
    // Nothing may land outside the new folder.
    if (!safe_entry_name(entry->name)) return fail("the archive holds the name " + entry->name);
    // Joining with an absolute path would discard the left side, so the name check has to come
    // before this. It also rejects empty names, which back() below relies on.
    const auto target = partial / entry->name;
    if (entry->name.back() == '/') {
      std::filesystem::create_directories(target, ec);
      if (ec) return fail(ec.message());
      continue;
    }
    // An archive may list files without entries for their folders.
    std::filesystem::create_directories(target.parent_path(), ec);
    auto copied = zip->copy_to_file(i, target, kUpdateEntryMax);
    if (!copied || *copied > kUpdateEntryMax) return fail("an entry can't be unpacked");
    // Only this exact name at the top level counts as the program; "bin/corvalith" would not. It
    // alone gets the executable mode.
    if (entry->name == "corvalith") {
      has_program = true;
      ::chmod(target.c_str(), 0755);
    }
  }
  std::filesystem::remove(zip_path, ec);
  if (!has_program) return fail("the archive has no program");
  // A rename can't replace a folder that has content, so an earlier unpacking of the same version
  // has to go first.
  std::filesystem::remove_all(release, ec);
  std::filesystem::rename(partial, release, ec);
  if (ec) return fail(ec.message());
  return release;
}

std::expected<void, UpdateFailure> switch_to_release(const std::filesystem::path& install_dir,
                                                     const std::filesystem::path& release,
                                                     const UpdateConfig& config) {
  const auto link = install_dir.parent_path() / "current";
  std::error_code ec;
  // Also false when nothing is there or the path can't be read, so those cases are refused too.
  if (!std::filesystem::is_symlink(link, ec)) {
    return std::unexpected(install_failed(config, "this copy isn't installed behind a \"current\" link"));
  }
  // A new link renamed over the old one: the switch is never half done.
  const auto fresh = install_dir.parent_path() / "current.new";
  // A leftover from an interrupted switch would make the creation below fail.
  std::filesystem::remove(fresh, ec);
  // The target is just the folder name, resolved from where the link lies. The release must
  // therefore be in the same parent folder, and the whole tree can be moved.
  std::filesystem::create_directory_symlink(release.filename(), fresh, ec);
  if (ec) return std::unexpected(install_failed(config, ec.message()));
  // Replaces the link itself, not the folder it points to.
  std::filesystem::rename(fresh, link, ec);
  if (ec) return std::unexpected(install_failed(config, ec.message()));
  return {};
}

}  // namespace corvalith::desktop
