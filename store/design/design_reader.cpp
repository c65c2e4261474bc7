/*
 * Opens a design file from disk and takes it apart under strict limits, treating names and sizes
 * in it as claims to be checked. open_design_file looks at the file's type and size, walks the
 * entry list once to sort entries by name, then reads the manifest; the result owns the archive,
 * so later reads work on what was opened. read_design_entry and extract_design_media then use the
 * sorted names, the first for JSON held in memory and the second for media copied to a folder.
 * Refusals of the contents are DesignFileError, failures of this computer StoreError.
 */
#include "store/design/design_reader.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "store/durable/file_ops.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

using E = DesignFileError;

DesignImportError refusal(DesignFileError::NotADesignFile v) { return DesignFileError{v}; }
// V must be one of the alternatives of DesignFileError's variant; anything else fails to compile.
template <class V>
DesignImportError refusal(V v) {
  return DesignFileError{std::move(v)};
}

DesignImportError too_large_file() { return refusal(E::TooLarge{"Design files can be up to 100 MB."}); }

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

constexpr std::array<std::string_view, 10> kMediaExtensions = {"png", "jpg", "jpeg", "gif", "webp",
                                                               "mp3", "ogg", "wav",  "mp4", "webm"};

std::string_view kind_limit_text(MediaKind k) {
  switch (k) {
    case MediaKind::Image: return "Images can be up to 10 MB.";
    case MediaKind::Sound: return "Sounds can be up to 5 MB.";
    case MediaKind::Video: return "Videos can be up to 50 MB.";
  }
  return "";
}

DesignImportError media_too_large(std::string_view name) {
  return refusal(E::TooLarge{in_quotes(name) + " is over 50 MB, the most for one file."});
}

}  // namespace

std::string to_text(const DesignImportError& e) {
  if (const auto* d = std::get_if<DesignFileError>(&e)) return fmt_design_file_error(*d);
  return to_text(std::get<StoreError>(e));
}

// Works as a list of allowed names: whatever fits no pattern is Forbidden, and one such entry
// refuses the whole file. The patterns admit no nested paths or "..", apart from names ending in a
// slash, which count as folders and are never written.
DesignEntryKind classify_design_entry(std::string_view name) {
  if (name.ends_with('/')) return DesignEntryKind::Folder;
  if (name == "manifest.json") return DesignEntryKind::Manifest;
  if (name == "preview.png" || name == "preview.jpg" || name == "preview.webp") return DesignEntryKind::Preview;
  if (name.starts_with("designs/") && name.ends_with(".json")) {
    // 8 is the length of "designs/" and 5 that of ".json": "designs/1.json" has 14 characters,
    // which leaves the stem "1". The two parts can't overlap, so the subtraction doesn't go below
    // zero, and "designs/.json" gives an empty stem, refused next.
    const std::string_view stem = name.substr(8, name.size() - 8 - 5);
    if (!stem.empty() && stem.size() <= 8 && std::all_of(stem.begin(), stem.end(), base::is_ascii_alnum)) {
      return DesignEntryKind::Design;
    }
    return DesignEntryKind::Forbidden;
  }
  // The name needs "media/", 64 digits, a dot and at least one more character, so more than 71 in
  // all; the check also keeps the substr calls below in range. With ".png" the length is 74.
  if (name.starts_with("media/") && name.size() > 6 + 64 + 1) {
    const std::string_view digest = name.substr(6, 64);
    const std::string_view ext = name.substr(6 + 64);
    if (std::all_of(digest.begin(), digest.end(), base::is_lower_hex_digit) && ext.starts_with('.') &&
        std::find(kMediaExtensions.begin(), kMediaExtensions.end(), ext.substr(1)) != kMediaExtensions.end()) {
      return DesignEntryKind::Media;
    }
  }
  return DesignEntryKind::Forbidden;
}

DesignResult<std::string> read_design_entry(const ZipReader& archive, std::string_view name) {
  const auto too_large = [&] { return refusal(E::TooLarge{in_quotes(name) + " in the design file is over 2 MB."}); };
  const auto index = archive.find(name);
  if (!index) return std::unexpected(refusal(E::Damaged{"No such file"}));
  auto info = archive.entry(*index);
  if (!info) return std::unexpected(refusal(E::Damaged{std::move(info.error().text)}));
  // The listed size turns away an oversized entry before anything is unpacked. The listing may be
  // wrong, so the read has its own cap and the bytes that arrive are measured again.
  if (info->size > kDesignEntryMaxBytes) return std::unexpected(too_large());
  auto bytes = archive.read(*index, kDesignEntryMaxBytes);
  if (!bytes) return std::unexpected(refusal(E::Damaged{bytes.error().text}));
  if (bytes->size() > kDesignEntryMaxBytes) return std::unexpected(too_large());
  return std::move(*bytes);
}

DesignResult<OpenedDesignFile> open_design_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  // A FIFO or a device is no design file; the reader checks the type again
  // on what it opens.
  if (!std::filesystem::is_regular_file(status)) return std::unexpected(refusal(E::NotADesignFile{}));
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  // Comes before the archive is opened, so an oversized file costs no parsing.
  if (size > kDesignFileMaxBytes) return std::unexpected(too_large_file());

  auto archive = ZipReader::open(path);
  if (!archive) {
    // A file that can't be read is an I/O error of this computer; one that reads but isn't a zip
    // is simply no design file.
    if (!archive.error().not_a_zip) return std::unexpected(StoreError::file(archive.error().io));
    return std::unexpected(refusal(E::NotADesignFile{}));
  }
  if (archive->entry_count() > kDesignFileMaxEntries) {
    return std::unexpected(
        refusal(E::TooLarge{fmt::format("The design file has more than {} files.", kDesignFileMaxEntries)}));
  }

  bool has_manifest = false;
  std::uint64_t total = 0;
  std::vector<std::string> designs;
  std::vector<DesignMediaEntry> media;
  for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
    auto info = archive->entry(i);
    if (!info) return std::unexpected(refusal(E::Damaged{std::move(info.error().text)}));
    // Adds with a ceiling: if the sum would pass the largest 64-bit value it stays there. A plain
    // addition would wrap round to a small number, and entries listing huge sizes would slip under
    // the total limit.
    total = info->size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                           : total + info->size;
    switch (classify_design_entry(info->name)) {
      case DesignEntryKind::Folder:
      case DesignEntryKind::Preview: break;
      case DesignEntryKind::Manifest: has_manifest = true; break;
      case DesignEntryKind::Design: designs.push_back(info->name); break;
      case DesignEntryKind::Media: media.push_back({info->name, info->name.substr(6, 64)}); break;
      case DesignEntryKind::Forbidden:
        // The name is cut to 80 characters before the quotes are added, so a very long one can't
        // flood the message.
        return std::unexpected(refusal(E::ForbiddenFile{in_quotes(base::take_chars(info->name, 80))}));
    }
  }
  if (!has_manifest) return std::unexpected(refusal(E::NotADesignFile{}));
  if (total > kDesignFileMaxTotalBytes) {
    return std::unexpected(refusal(E::TooLarge{fmt::format("The design file unpacks to more than {} MB, the most Corvalith imports.",
                                                           kDesignFileMaxTotalBytes >> 20)}));
  }

  auto text = read_design_entry(*archive, "manifest.json");
  if (!text) return std::unexpected(std::move(text.error()));
  auto manifest = json::from_text<DesignManifest>(*text);
  // JSON that doesn't parse as a manifest and a manifest of another format get the same answer.
  // The version is looked at only afterwards, since it means something only for this format; with
  // 1 as the known version, 2 is refused as too new.
  if (!manifest || manifest->format != kDesignFileFormat) return std::unexpected(refusal(E::NotADesignFile{}));
  if (manifest->version > kDesignFileVersion) return std::unexpected(refusal(E::TooNew{manifest->version}));

  // Counts the entries found in the archive, not the number the manifest gives.
  if (designs.empty()) return std::unexpected(refusal(E::Invalid{"The design file has no designs in it."}));
  if (designs.size() > kDesignFileMaxDesigns) {
    return std::unexpected(
        refusal(E::TooLarge{fmt::format("A design file can hold up to {} designs.", kDesignFileMaxDesigns)}));
  }
  // Fixes the order whatever the order in the zip, and the import keeps it in its results. It
  // compares text, so "designs/10.json" comes before "designs/2.json".
  std::sort(designs.begin(), designs.end());
  return OpenedDesignFile{std::move(*archive), std::move(*manifest), std::move(designs), std::move(media)};
}

// Copies each media entry into `folder`, which must exist, and accepts it only after its size,
// checksum and type have passed. The first failure ends the work and leaves the files written so
// far, so the caller has to clear the folder.
DesignResult<std::vector<ExtractedMedia>> extract_design_media(const OpenedDesignFile& file,
                                                               const std::filesystem::path& folder) {
  std::vector<ExtractedMedia> out;
  for (const auto& entry : file.media) {
    const auto index = file.archive.find(entry.name);
    if (!index) return std::unexpected(refusal(E::Damaged{"No such file"}));
    auto info = file.archive.entry(*index);
    if (!info) return std::unexpected(refusal(E::Damaged{std::move(info.error().text)}));
    if (info->size > kDesignMediaMaxBytes) return std::unexpected(media_too_large(entry.name));

    // The only name written is the digest from a name that passed the rules.
    const std::filesystem::path target = folder / entry.digest;
    auto copied = file.archive.copy_to_file(*index, target, kDesignMediaMaxBytes);
    if (!copied) {
      const auto& e = copied.error();
      // Failing to create or write the target is a problem of this computer's disk; the remaining
      // kinds of error are blamed on the archive.
      if (e.kind == ZipReadError::Kind::Create || e.kind == ZipReadError::Kind::Write) {
        return std::unexpected(StoreError::file(e.io));
      }
      return std::unexpected(refusal(E::Damaged{e.text}));
    }
    // The listed size passed above, but this is the number of bytes really unpacked.
    if (*copied > kDesignMediaMaxBytes) return std::unexpected(media_too_large(entry.name));

    std::string bytes;
    if (auto ec = system_file_ops().read(target, bytes)) return std::unexpected(StoreError::file(ec));
    const std::span<const std::uint8_t> content(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // From here on the digest in the name is proven to be that of the bytes, which lets the import
    // look media up by it without hashing again.
    if (sha256_hex(content) != entry.digest) {
      return std::unexpected(refusal(E::Damaged{in_quotes(entry.name) + " doesn't match its checksum."}));
    }
    // An entry the manifest doesn't list is accepted, because its name already carries the
    // checksum; a listed one must agree with it.
    if (auto listed = file.manifest.files.find(entry.name);
        listed != file.manifest.files.end() && listed->second.sha256 != entry.digest) {
      return std::unexpected(refusal(E::Damaged{"the manifest's checksum for " + in_quotes(entry.name) + " is wrong."}));
    }
    auto usable = read_media_file(target);
    if (!usable) return std::unexpected(std::move(usable.error()));
    // The read worked but the file isn't one the library takes. Sniffing the type again tells the
    // two reasons apart: no known type, or a known one over the limit for its kind, whose text is
    // added to the message.
    if (!*usable) {
      const auto sniffed = sniff_media_type(content);
      if (!sniffed) {
        return std::unexpected(refusal(E::BadMedia{
            in_quotes(entry.name) +
            " isn't a picture, sound or video Corvalith can play (PNG, JPEG, GIF, WebP, MP3, OGG, WAV, WebM or MP4)."}));
      }
      return std::unexpected(
          refusal(E::BadMedia{in_quotes(entry.name) + " is too big. " + std::string(kind_limit_text(sniffed->first))}));
    }
    out.push_back({entry.digest, target});
  }
  return out;
}

}  // namespace corvalith::store
