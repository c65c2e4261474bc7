/*
 * Fetches a document's bytes and writes the warnings for the reader templates in the header, then
 * uses those templates itself to read the plug-in off list. An absent result from
 * read_document_bytes tells the caller there is nothing to parse, the reason having been logged
 * already unless the file is missing.
 */
#include "store/durable/json_document.hpp"

#include "base/log.hpp"
#include "store/db/store_error.hpp"

namespace corvalith::store {

namespace {

constexpr base::LogTarget kLogTarget{"corvalith_store::durable"};

}  // namespace

namespace detail {

std::optional<std::string> read_document_bytes(const std::filesystem::path& path) {
  auto bytes = pending_save_contents(path);
  if (!bytes) {
    if (bytes.error() != std::errc::no_such_file_or_directory) {
      base::log_warn(kLogTarget, "couldn't read JSON file error={} file={}", io_error_text(bytes.error()),
                     path.string());
    }
    return std::nullopt;
  }
  // Caught before the parser, so that the log names an empty file rather than a truncated one.
  if (bytes->empty()) {
    base::log_warn(kLogTarget, "JSON file is empty file={}", path.string());
    return std::nullopt;
  }
  return std::move(*bytes);
}

void warn_unreadable_document(const std::filesystem::path& path, std::string_view error) {
  base::log_warn(kLogTarget, "JSON file is unreadable or truncated error={} file={}", error, path.string());
}

void warn_invalid_document(const std::filesystem::path& path) {
  base::log_warn(kLogTarget, "JSON file failed validation file={}", path.string());
}

void note_bak_fallback(const std::filesystem::path& path) {
  base::log_warn(kLogTarget, "loaded JSON fallback from .bak backup={} file={}", bak_path(path).string(),
                 path.string());
}

}  // namespace detail

std::vector<std::string> read_plugin_off_list(const std::filesystem::path& plugins_folder) {
  // One element of the wrong type spoils the whole list.
  auto list = read_json_with_fallback<std::vector<std::string>>(plugins_folder / kPluginOffListFile);
  return list ? std::move(*list) : std::vector<std::string>{};
}

}  // namespace corvalith::store
