/*
 * Keeps uploaded bytes as one file plus one database row, and decides what they are from their
 * first bytes. A new item is checked, written under a temporary name, renamed to its id and only
 * then given a row; deletion goes the other way, row first and file second. A step that fails in
 * between therefore leaves a file without a row rather than a row without a file. The id is the
 * only link between the two, and lookups turn it into a path through one function that refuses
 * unfit ids.
 */
#include "store/tables/design/media.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/durable/durable.hpp"
#include "store/ids.hpp"

namespace corvalith::store {

namespace {

// The limits are binary megabytes, 10 * 1,048,576 = 10,485,760 here. The texts in
// too_large_message spell out the same sizes by hand, so the two have to change together.
constexpr std::uint64_t kImageLimit = 10'485'760;
constexpr std::uint64_t kSoundLimit = 5'242'880;
constexpr std::uint64_t kVideoLimit = 52'428'800;
// Counted in decoded characters, not bytes: 120 characters of four UTF-8 bytes each make a name of
// 480 bytes.
constexpr std::size_t kMaxNameChars = 120;

// These are the same nine types that sniff_media_type can return. A format added there needs its
// entry here too, or is_known_media_mime will deny a type the store itself writes.
constexpr std::string_view kMimes[] = {"image/png", "image/jpeg", "image/gif",  "image/webp", "audio/wav",
                                       "audio/ogg", "audio/mpeg", "video/webm", "video/mp4"};

std::uint64_t limit_of(MediaKind k) {
  switch (k) {
    case MediaKind::Image: return kImageLimit;
    case MediaKind::Sound: return kSoundLimit;
    case MediaKind::Video: return kVideoLimit;
  }
  // Reached only by a value outside the enum. A limit of 0 makes every non-empty content too
  // large, so such a kind is refused.
  return 0;
}

std::string_view too_large_message(MediaKind k) {
  switch (k) {
    case MediaKind::Image: return "Images can be up to 10 MB.";
    case MediaKind::Sound: return "Sounds can be up to 5 MB.";
    case MediaKind::Video: return "Videos can be up to 50 MB.";
  }
  return "";
}

// The size test comes first, so memcmp never reads past the end of short content. The signature's
// length comes from its string literal and ends at the first zero byte, so a signature containing
// one could not be passed this way.
bool starts(std::span<const std::uint8_t> c, std::size_t at, std::string_view bytes) {
  return c.size() >= at + bytes.size() && std::memcmp(c.data() + at, bytes.data(), bytes.size()) == 0;
}

// Builds the stored name one decoded character at a time: control characters are dropped without
// counting, and copying stops after 120 kept ones. The later steps look at the cleaned text, so a
// name that only becomes "speech.wav" once its control characters are gone is still caught.
std::string clean_media_name(std::string_view name, bool generated) {
  std::string out;
  std::size_t kept = 0;
  for (char32_t ch : base::Utf8Chars(name)) {
    if (base::is_control(ch)) continue;
    if (kept == kMaxNameChars) break;
    base::append_utf8(out, ch);
    ++kept;
  }
  // An upload must never look like a speech file, or pruning would take it.
  if (!generated && (out == "speech.wav" || out == "speech.ogg")) out = "upload " + out;
  // Trimming is only a test for a blank name. A name with other text keeps its outer spaces, so "
  // a " is stored as " a ".
  if (base::trim(out).empty()) out = "file";
  return out;
}

// Reads columns by position, so each SELECT that uses it must list id, kind, name, mime, bytes,
// created_at in that order. An unknown kind is an error, not a skipped row, and one such row makes
// the whole of list_media fail.
StoreResult<MediaItem> media_row(const Row& r) {
  CORVALITH_TRY(auto id, r.text(0));
  CORVALITH_TRY(auto kind_text, r.text(1));
  MediaKind kind;
  if (kind_text == "image") {
    kind = MediaKind::Image;
  } else if (kind_text == "sound") {
    kind = MediaKind::Sound;
  } else if (kind_text == "video") {
    kind = MediaKind::Video;
  } else {
    return std::unexpected(r.conversion_error(1, "unknown media kind `" + kind_text + "`"));
  }
  CORVALITH_TRY(auto name, r.text(2));
  CORVALITH_TRY(auto mime, r.text(3));
  CORVALITH_TRY(auto bytes, r.i64(4));
  CORVALITH_TRY(auto created, r.i64(5));
  // The column is signed and the field is not. Without the clamp, a stored -1 would turn into
  // 18,446,744,073,709,551,615 bytes; with it, the size reads as 0.
  return MediaItem{std::move(id), kind, std::move(name), std::move(mime),
                   static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)), created};
}

// The error_code overload reports a failed removal instead of throwing, and the code is dropped.
// Callers use this once the outcome is already settled, when a missing or locked file must not
// change the result.
void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

}  // namespace

// These texts go into the kind column, and media_row and the pruning query compare against them.
// Changing one would make rows already stored unreadable.
std::string_view media_kind_text(MediaKind k) {
  switch (k) {
    case MediaKind::Image: return "image";
    case MediaKind::Sound: return "sound";
    case MediaKind::Video: return "video";
  }
  return "image";
}

std::string to_text(const MediaError& e) {
  if (const auto* t = std::get_if<MediaError::TooLarge>(&e.value)) return t->message;
  if (std::holds_alternative<MediaError::Unsupported>(e.value)) {
    return "That file type isn't supported. Use PNG, JPEG, GIF or WebP for images, MP3, OGG or WAV for sounds, and "
           "WebM or MP4 for videos.";
  }
  if (std::holds_alternative<MediaError::Empty>(e.value)) return "The file is empty.";
  // Store is the only alternative left at this point. A new alternative needs its own branch
  // above, or std::get throws std::bad_variant_access.
  return to_text(std::get<MediaError::Store>(e.value).error);
}

std::filesystem::path media_folder(const Database& db) { return db.data_folder() / kMediaFolder; }

// Letters and digits alone leave no room for a separator, a dot or a drive colon, so neither "a/b"
// nor ".." passes. It also keeps the ".partial" files of an unfinished upload out of reach of any
// id.
bool is_safe_media_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), base::is_ascii_alnum);
}

// The check has to come before the join: joining an absolute path with / replaces the folder
// instead of extending it.
std::optional<std::filesystem::path> media_file_path(const Database& db, std::string_view id) {
  if (!is_safe_media_id(id)) return std::nullopt;
  return media_folder(db) / id;
}

// Compares the content with known signatures, and the first match wins; the file name plays no
// part. The returned type text views a string literal, so it stays valid after the content is
// gone.
std::optional<std::pair<MediaKind, std::string_view>> sniff_media_type(std::span<const std::uint8_t> c) {
  using R = std::pair<MediaKind, std::string_view>;
  if (starts(c, 0, "\x89PNG\r\n\x1a\n")) return R{MediaKind::Image, "image/png"};
  if (starts(c, 0, "\xFF\xD8\xFF")) return R{MediaKind::Image, "image/jpeg"};
  if (starts(c, 0, "GIF87a") || starts(c, 0, "GIF89a")) return R{MediaKind::Image, "image/gif"};
  // WebP and WAV share the RIFF container. Bytes 4 to 7 hold its length and differ from file to
  // file, so the format is read from the four bytes at offset 8.
  if (starts(c, 0, "RIFF") && starts(c, 8, "WEBP")) return R{MediaKind::Image, "image/webp"};
  if (starts(c, 0, "RIFF") && starts(c, 8, "WAVE")) return R{MediaKind::Sound, "audio/wav"};
  if (starts(c, 0, "OggS")) return R{MediaKind::Sound, "audio/ogg"};
  if (starts(c, 0, "ID3")) return R{MediaKind::Sound, "audio/mpeg"};
  // An MP3 without an ID3 tag begins with a frame header, whose first eleven bits are all set:
  // 0xFF, then a byte with its top three bits set, which means 0xE0 or more. FF FB matches, while
  // the FF D8 of a JPEG does not.
  if (c.size() >= 2 && c[0] == 0xFF && c[1] >= 0xE0) return R{MediaKind::Sound, "audio/mpeg"};
  if (starts(c, 0, "\x1A\x45\xDF\xA3")) return R{MediaKind::Video, "video/webm"};
  // An MP4 opens with a box whose first four bytes are its length, so the type mark sits at offset
  // 4.
  if (c.size() >= 8 && starts(c, 4, "ftyp")) return R{MediaKind::Video, "video/mp4"};
  return std::nullopt;
}

bool is_known_media_mime(std::string_view mime) { return std::find(std::begin(kMimes), std::end(kMimes), mime) != std::end(kMimes); }

// Hashes in one call and writes two digits per byte, high half first, so 0x0A becomes "0a".
// SHA-256 gives 32 bytes and so 64 digits. Stored digests are compared as text, so the lowercase
// form has to stay.
std::string sha256_hex(std::span<const std::uint8_t> content) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(content.data(), content.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

// Stores the row exactly as given: neither the id, the kind text nor the name is checked here, and
// no file is touched. The caller has to have the file in place.
StoreStatus insert_media_row(Database& db, const MediaRow& row) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                  "?6, ?7)",
                  {row.id, row.kind, row.name, row.mime, row.bytes, row.sha256, row.created_at}));
    return {};
  });
}

// Refuses bad content before anything touches the disk, then writes the file, then the row. The
// type comes from the bytes alone. Equal content is not merged: storing it twice gives two ids and
// two files.
std::expected<MediaItem, MediaError> store_media_file(Database& db, std::string_view name,
                                                      std::span<const std::uint8_t> content, bool generated,
                                                      FileOps& ops) {
  using Fail = std::unexpected<MediaError>;
  auto store_fail = [](StoreError e) { return Fail(MediaError{MediaError::Store{std::move(e)}}); };
  if (content.empty()) return Fail(MediaError{MediaError::Empty{}});
  const auto sniffed = sniff_media_type(content);
  if (!sniffed) return Fail(MediaError{MediaError::Unsupported{}});
  const auto [kind, mime] = *sniffed;
  // Content of exactly the limit still passes; one byte more is refused.
  if (content.size() > limit_of(kind)) {
    return Fail(MediaError{MediaError::TooLarge{std::string(too_large_message(kind))}});
  }

  const std::string id = new_ulid();
  const std::filesystem::path folder = media_folder(db);
  if (auto ec = ops.create_folders(folder)) return store_fail(StoreError::file(ec));
  const std::filesystem::path final_path = folder / id;
  std::filesystem::path partial = final_path;
  // += extends the file name itself, where / would add a folder level. Writing beside the final
  // path keeps the rename inside one folder, so the id's own name appears only after the write has
  // succeeded.
  partial += ".partial";
  const std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
  if (auto ec = ops.write_synced(partial, bytes)) return store_fail(StoreError::file(ec));
  if (auto moved = rename_with_retry(partial, final_path, ops); !moved) return store_fail(StoreError::file(moved.error()));

  MediaItem item{id, kind, clean_media_name(name, generated), std::string(mime), content.size(), base::now_unix_ms()};
  // The row is built from the finished item, so the cleaned name and the timestamp returned to the
  // caller are the very ones stored.
  const MediaRow row{id,        std::string(media_kind_text(kind)),
                     item.name, item.mime,
                     static_cast<std::int64_t>(content.size()), sha256_hex(content),
                     item.created_at};
  if (auto inserted = insert_media_row(db, row); !inserted) {
    // Without a row nothing would ever find this file again, so it goes before the error is
    // returned.
    remove_quietly(final_path);
    return store_fail(std::move(inserted.error()));
  }
  return item;
}

// A missing row and an unfit id both give none; an error means the query itself failed. The path
// is only built, not looked up, so the file may still be absent.
StoreResult<std::optional<std::pair<MediaItem, std::filesystem::path>>> get_media(Database& db, std::string_view id) {
  CORVALITH_TRY(auto item, db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT id, kind, name, mime, bytes, created_at FROM media WHERE id = ?1", {id}, media_row);
  }));
  if (!item) return std::optional<std::pair<MediaItem, std::filesystem::path>>{};
  auto p = media_file_path(db, item->id);
  if (!p) return std::optional<std::pair<MediaItem, std::filesystem::path>>{};
  return std::optional(std::pair{std::move(*item), std::move(*p)});
}

StoreResult<std::vector<MediaItem>> list_media(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_rows(c, "SELECT id, kind, name, mime, bytes, created_at FROM media ORDER BY created_at DESC", {},
                      media_row);
  });
}

// Picks the oldest row with this digest and then insists that its file is really there. Later
// duplicates are not tried when that file is missing, so none does not prove that the content is
// stored nowhere.
StoreResult<std::optional<std::string>> find_media_by_sha256(Database& db, std::string_view sha256) {
  CORVALITH_TRY(auto id, db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT id FROM media WHERE sha256 = ?1 ORDER BY created_at LIMIT 1", {sha256}, col0_text);
  }));
  if (!id) return std::optional<std::string>{};
  const auto path = media_file_path(db, *id);
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec) || ec) return std::optional<std::string>{};
  return id;
}

StoreStatus delete_media(Database& db, std::string_view id) {
  CORVALITH_TRY(auto deleted,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM media WHERE id = ?1", {id}); }));
  // Checked before the file is touched, so deleting an unknown id leaves the folder alone.
  if (deleted == 0) return std::unexpected(StoreError::not_found("media"));
  if (auto path = media_file_path(db, id)) remove_quietly(*path);
  return {};
}

// Finds generated speech by its two fixed names, which clean_media_name keeps uploads from taking.
// The time bound is strict: an item created exactly at before_ms stays.
StoreResult<std::uint64_t> prune_speech_media(Database& db, std::int64_t before_ms, std::span<const std::string> keep) {
  CORVALITH_TRY(auto ids, db.with_reader_connection([&](Connection& c) {
    return query_rows(c,
                      "SELECT id FROM media WHERE kind = 'sound' AND name IN ('speech.wav', 'speech.ogg') AND "
                      "created_at < ?1",
                      {before_ms}, col0_text);
  }));
  std::erase_if(ids, [&](const std::string& id) { return std::find(keep.begin(), keep.end(), id) != keep.end(); });
  if (ids.empty()) return 0;
  // All rows go in one transaction, and the files follow only after it has succeeded. The result
  // counts rows actually deleted, so a row that vanished since the query adds nothing.
  CORVALITH_TRY(auto deleted, db.with_write_transaction([&](Connection& c) -> StoreResult<std::uint64_t> {
    std::uint64_t n = 0;
    for (const auto& id : ids) {
      CORVALITH_TRY(auto one, execute(c, "DELETE FROM media WHERE id = ?1", {id}));
      n += one;
    }
    return n;
  }));
  for (const auto& id : ids) {
    if (auto path = media_file_path(db, id)) remove_quietly(*path);
  }
  return deleted;
}

// A failed read is an error, while content the library would refuse is none, so callers can tell a
// missing file from an unsuitable one.
StoreResult<std::optional<MediaFile>> read_media_file(const std::filesystem::path& path) {
  std::string bytes;
  if (auto ec = system_file_ops().read(path, bytes)) return std::unexpected(StoreError::file(ec));
  if (bytes.empty()) return std::optional<MediaFile>{};
  std::vector<std::uint8_t> content(bytes.begin(), bytes.end());
  const auto sniffed = sniff_media_type(content);
  if (!sniffed || content.size() > limit_of(sniffed->first)) return std::optional<MediaFile>{};
  // The digest has to be taken before the content is moved into the result.
  std::string digest = sha256_hex(content);
  return std::optional(MediaFile{std::move(digest), std::move(content), sniffed->first});
}

}  // namespace corvalith::store
