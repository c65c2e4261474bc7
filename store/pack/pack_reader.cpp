/*
 * Turns a pack archive into parsed table rows and, in a second call, into media files, giving up
 * at the first thing that breaks a limit or the format. open_pack checks the entry count, then the
 * manifest, then the sum of the declared sizes, and parses the tables last. The reader it opened
 * moves into the result, and extract_pack_media takes that reader together with the ids wanted.
 * Sizes are tested as declared and again as unpacked. Failures come back as StoreError values.
 */
#include "store/pack/pack_reader.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "store/pack/pack_error.hpp"
#include "store/pack/pack_tables.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

StoreError refused(PackError e) { return pack_store_error(e); }

StoreError entry_too_big(std::string_view name) {
  return refused({PackError::TooBig{fmt::format("\"{}\" in the pack is over the {} MB limit for one file.", name,
                                                kPackMaxEntryBytes / (1024 * 1024))}});
}

StoreError damaged(std::string text) { return refused(pack_damaged_from_zip(std::move(text))); }

// All or nothing: one element that is not an object refuses the whole table, while an empty array
// passes and gives zero rows.
std::optional<std::vector<json::Value>> rows_of(std::string_view text) {
  auto value = json::parse_value(text);
  if (!value || !value->is_array()) return std::nullopt;
  if (!std::all_of(value->begin(), value->end(), [](const json::Value& v) { return v.is_object(); })) {
    return std::nullopt;
  }
  return std::vector<json::Value>(std::make_move_iterator(value->begin()), std::make_move_iterator(value->end()));
}

}  // namespace

StoreResult<std::optional<std::string>> read_pack_entry(const ZipReader& archive, std::string_view name) {
  const auto index = archive.find(name);
  // A missing entry is a success holding nothing, which leaves the decision to the caller:
  // open_pack refuses a pack without a manifest but skips a table that isn't there.
  if (!index) return std::optional<std::string>{};
  auto info = archive.entry(*index);
  if (!info) return std::unexpected(damaged(std::move(info.error().text)));
  // Tested before reading, so an entry that admits to being too big is not unpacked at all.
  if (info->size > kPackMaxEntryBytes) return std::unexpected(entry_too_big(name));
  auto bytes = archive.read(*index, kPackMaxEntryBytes);
  if (!bytes) return std::unexpected(damaged(bytes.error().text));
  if (bytes->size() > kPackMaxEntryBytes) return std::unexpected(entry_too_big(name));
  return std::optional<std::string>(std::move(*bytes));
}

StoreResult<OpenedPack> open_pack(const std::filesystem::path& path) {
  auto archive = ZipReader::open(path);
  if (!archive) {
    // A path that can't be read stays a file error; only content that is no zip is blamed on the
    // pack.
    if (!archive.error().not_a_zip) return std::unexpected(StoreError::file(archive.error().io));
    return std::unexpected(refused({PackError::NotAPack{}}));
  }
  if (archive->entry_count() > kPackMaxEntries) {
    return std::unexpected(refused({PackError::TooBig{fmt::format("The pack has more than {} files.", kPackMaxEntries)}}));
  }

  auto manifest_text = read_pack_entry(*archive, "manifest.json");
  if (!manifest_text) return std::unexpected(std::move(manifest_text.error()));
  if (!*manifest_text) return std::unexpected(refused({PackError::NotAPack{}}));
  auto manifest = json::from_text<PackManifest>(**manifest_text);
  if (!manifest) return std::unexpected(refused({PackError::Damaged{"its manifest can't be read"}}));
  // The format is compared before the version, so a foreign manifest with a high version is called
  // no pack rather than a newer one.
  if (manifest->format != kPackFormat) return std::unexpected(refused({PackError::NotAPack{}}));
  if (manifest->version > kPackVersion) return std::unexpected(refused({PackError::TooNew{manifest->version}}));

  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
    auto info = archive->entry(i);
    if (!info) return std::unexpected(damaged(std::move(info.error().text)));
    // The sum sticks at the maximum instead of wrapping. With total at 2^64 - 10 and a size of 20,
    // 20 > 9 holds and total becomes the maximum; a wrapped sum of 10 would pass the limit below.
    total = info->size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                           : total + info->size;
  }
  if (total > kPackMaxTotalBytes) {
    return std::unexpected(refused({PackError::TooBig{fmt::format(
        "The pack unpacks to more than {} GB, the most Corvalith imports.", kPackMaxTotalBytes >> 30)}}));
  }

  std::vector<PackTableRows> tables;
  // Walking the known tables rather than the archive fixes the order of the result and passes over
  // entries with other names.
  for (std::string_view table : kPackTables) {
    const std::string name = std::string(table) + ".json";
    auto text = read_pack_entry(*archive, name);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) continue;
    auto rows = rows_of(**text);
    if (!rows) return std::unexpected(refused({PackError::Damaged{name + " can't be read"}}));
    tables.push_back({std::string(table), std::move(*rows)});
  }
  return OpenedPack{std::move(*archive), std::move(*manifest), std::move(tables)};
}

// `folder` must exist already. After a refusal midway, the files copied so far stay in it.
StoreResult<std::vector<std::string>> extract_pack_media(const ZipReader& archive, const std::filesystem::path& folder,
                                                         const std::set<std::string, std::less<>>& wanted) {
  std::vector<std::string> ids;
  std::set<std::string, std::less<>> done;
  for (std::uint64_t i = 0; i < archive.entry_count(); ++i) {
    auto info = archive.entry(i);
    if (!info) return std::unexpected(damaged(std::move(info.error().text)));
    const std::string& name = info->name;
    if (name.size() < 6 || !name.starts_with("media/")) continue;  // never written to the disk
    const std::string id = name.substr(6);
    // The name and size checks come before the test against `wanted`, so a bad media entry refuses
    // the pack even when no row asks for it.
    if (!is_safe_media_id(id)) return std::unexpected(refused({PackError::UnsafeName{name}}));
    if (info->size > kPackMaxEntryBytes) return std::unexpected(entry_too_big(name));
    if (!wanted.contains(id) || !done.insert(id).second) continue;
    auto copied = archive.copy_to_file(i, folder / id, kPackMaxEntryBytes);
    if (!copied) {
      // Failing to create the target file is a fault of the disk or folder, so it is not reported
      // as damage.
      if (copied.error().kind == ZipReadError::Kind::Create) return std::unexpected(StoreError::file(copied.error().io));
      return std::unexpected(damaged(copied.error().text));
    }
    if (*copied > kPackMaxEntryBytes) return std::unexpected(entry_too_big(name));
    ids.push_back(id);
  }
  return ids;
}

}  // namespace corvalith::store
