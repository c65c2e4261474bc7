// The media library: pictures, sounds and videos in the data folder's media
// folder, one file per item named by its id, and one row per item.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "store/db/database.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::store {

enum class MediaKind : std::uint8_t { Image, Sound, Video };
std::string_view media_kind_text(MediaKind k);

struct MediaItem {
  std::string id;
  MediaKind kind = MediaKind::Image;
  std::string name;
  std::string mime;
  std::uint64_t bytes = 0;
  std::int64_t created_at = 0;
  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

struct MediaError {
  struct TooLarge { std::string message; };
  struct Unsupported {};
  struct Empty {};
  struct Store { StoreError error; };
  std::variant<TooLarge, Unsupported, Empty, Store> value;
};
std::string to_text(const MediaError& e);

// The row as stored by the upload path and the pack importers.
struct MediaRow {
  std::string id;
  std::string kind;
  std::string name;
  std::string mime;
  std::int64_t bytes = 0;
  std::string sha256;
  std::int64_t created_at = 0;
};

inline constexpr std::string_view kMediaFolder = "media";

std::filesystem::path media_folder(const Database& db);

// 1 to 64 ASCII letters or digits: the only names a media file may have.
bool is_safe_media_id(std::string_view id);
// The file of media `id`; none when the id is no safe name, as in a damaged
// or foreign row, so that no stored id ever reaches outside the folder.
std::optional<std::filesystem::path> media_file_path(const Database& db, std::string_view id);

std::optional<std::pair<MediaKind, std::string_view>> sniff_media_type(std::span<const std::uint8_t> content);
bool is_known_media_mime(std::string_view mime);

// The SHA-256 of bytes as 64 lowercase hex characters.
std::string sha256_hex(std::span<const std::uint8_t> content);

[[nodiscard]] StoreStatus insert_media_row(Database& db, const MediaRow& row);

[[nodiscard]] std::expected<MediaItem, MediaError> store_media_file(Database& db, std::string_view name,
                                                      std::span<const std::uint8_t> content, bool generated,
                                                      FileOps& ops = system_file_ops());
// None as well for a row whose id names no file of the folder.
[[nodiscard]] StoreResult<std::optional<std::pair<MediaItem, std::filesystem::path>>> get_media(Database& db, std::string_view id);
[[nodiscard]] StoreResult<std::vector<MediaItem>> list_media(Database& db);
[[nodiscard]] StoreResult<std::optional<std::string>> find_media_by_sha256(Database& db, std::string_view sha256);
[[nodiscard]] StoreStatus delete_media(Database& db, std::string_view id);
[[nodiscard]] StoreResult<std::uint64_t> prune_speech_media(Database& db, std::int64_t before_ms, std::span<const std::string> keep);

struct MediaFile {
  std::string sha256;
  std::vector<std::uint8_t> content;
  MediaKind kind = MediaKind::Image;
};
// A file read under the library's rules, without storing it: none when it is
// empty, not recognised or over its kind's limit.
[[nodiscard]] StoreResult<std::optional<MediaFile>> read_media_file(const std::filesystem::path& path);

}  // namespace corvalith::store
