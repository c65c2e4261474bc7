/*
 * Turns an opened design file into stored designs in two stages: reading and checking, then
 * writing to the library. import_design_file parses the entries, checks their ids and media
 * references, makes a temporary folder and hands over to import_design_contents, which extracts
 * the media there, stores what the designs use, picks the design each one writes over, and
 * rewrites ids before saving. Two maps carry the rewriting: digest to media id, and the file's
 * design id to the id used here. Both must be complete before the first design is built, since
 * designs refer to media and to each other.
 */
#include "store/design/design_import.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "core/design/checks/design_check.hpp"
#include "core/design/checks/design_format.hpp"
#include "core/design/design_media.hpp"
#include "store/design/design_file_error.hpp"
#include "store/durable/file_ops.hpp"
#include "store/ids.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

using E = DesignFileError;

DesignImportError invalid(std::string text) { return DesignFileError{E::Invalid{std::move(text)}}; }

// Exactly 64 lowercase hex digits, the form of a SHA-256 digest; uppercase digits or any other
// length make the reference an ordinary one that is left alone.
bool is_digest(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), base::is_lower_hex_digit);
}

// Parses and checks each entry in turn and stops at the first refusal, so the result holds either
// all the designs or none. The ids come out unique, which the id map in import_design_contents
// relies on: a repeated id would give two designs the same new id.
DesignResult<std::vector<DesignEntryDesign>> read_designs(const OpenedDesignFile& file) {
  std::vector<DesignEntryDesign> out;
  std::set<std::string> ids;
  for (const auto& entry : file.design_entries) {
    auto bytes = read_design_entry(file.archive, entry);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto design = json::from_text<core::Design>(*bytes);
    if (!design) return std::unexpected(DesignFileError{design_read_failure(*bytes, entry, design.error())});
    if (auto refused = design_check_failure(entry, core::validate_design(*design))) {
      return std::unexpected(DesignFileError{std::move(*refused)});
    }
    if (!ids.insert(design->id).second) {
      return std::unexpected(invalid(fmt::format(
          "{}: two designs in the file share the id \"{}\". Export it again from Corvalith.", entry, design->id)));
    }
    out.push_back({entry, std::move(*design)});
  }
  return out;
}

// Only references in the digest form name files of this design file. Others
// are media the exporting computer could not include (a file no longer in
// its library); they come over as they are, so such a file still imports.
DesignResult<void> check_references(const OpenedDesignFile& file, const std::vector<DesignEntryDesign>& designs) {
  std::set<std::string> digests;
  for (const auto& m : file.media) digests.insert(m.digest);
  for (const auto& d : designs) {
    for (const auto& ref : core::collect_design_files(d.design)) {
      // "GONE" or a plain media id passes here untouched; 64 hex digits with no media entry behind
      // them are refused, with the first 16 shown in the message.
      if (!is_digest(ref) || digests.contains(ref)) continue;
      return std::unexpected(invalid(fmt::format(
          "{}, uses a file that isn't in the design file ({}\u2026). Export it again from Corvalith.", d.entry,
          base::take_chars(ref, 16))));
    }
  }
  return {};
}

// Gives the first design that matches and isn't taken yet, and marks it so that no two imported
// designs write over the same one. The pointer leads into `existing`, which must outlive its use;
// null means no match.
const core::Design* take_match(std::span<const core::Design> existing, std::vector<bool>& taken, auto&& matches) {
  for (std::size_t i = 0; i < existing.size(); ++i) {
    if (taken[i] || !matches(existing[i])) continue;
    taken[i] = true;
    return &existing[i];
  }
  return nullptr;
}

}  // namespace

DesignResult<DesignImport> import_design_contents(Database& db, const OpenedDesignFile& file,
                                                  const std::filesystem::path& temp_folder,
                                                  const std::vector<DesignEntryDesign>& designs,
                                                  std::span<const core::Design> existing) {
  // All media are extracted and checked before the first one is stored, so a bad file among them
  // refuses the import while the library is still unchanged.
  auto extracted = extract_design_media(file, temp_folder);
  if (!extracted) return std::unexpected(std::move(extracted.error()));

  DesignImport result;
  std::set<std::string> used;
  for (const auto& d : designs) {
    for (auto& ref : core::collect_design_files(d.design)) used.insert(std::move(ref));
  }
  core::MediaRenames media_ids;  // digest -> media id
  const std::string media_name = std::string(base::take_chars(file.manifest.name, 60)) + " file";
  for (const auto& m : *extracted) {
    // Skips media that no design refers to, and a digest already handled, as when the same bytes
    // sit in the file under two extensions.
    if (!used.contains(m.digest) || media_ids.contains(m.digest)) continue;
    auto found = find_media_by_sha256(db, m.digest);
    if (!found) return std::unexpected(std::move(found.error()));
    // The library already has these bytes, so the references go to that row and media_added stays
    // as it is.
    if (*found) {
      media_ids.emplace(m.digest, **found);
      continue;
    }
    std::string bytes;
    if (auto ec = system_file_ops().read(m.path, bytes)) return std::unexpected(StoreError::file(ec));
    auto stored = store_media_file(db, media_name,
                                   {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, false);
    if (!stored) {
      // A database or disk failure keeps its own error; other reasons for not storing the bytes
      // are put down to the media in the file.
      if (const auto* s = std::get_if<MediaError::Store>(&stored.error().value)) return std::unexpected(s->error);
      return std::unexpected(DesignFileError{E::BadMedia{to_text(stored.error())}});
    }
    media_ids.emplace(m.digest, stored->id);
    ++result.media_added;
  }

  // Which of the user's designs each imported design writes over: first one
  // imported from this design before, then one of the same kind and name.
  std::vector<bool> taken(existing.size(), false);
  std::vector<const core::Design*> over(designs.size(), nullptr);
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // origin.source is optional, and an empty one never equals an id, so designs that weren't
    // imported can't match in this pass.
    over[i] = take_match(existing, taken, [&](const core::Design& e) { return e.origin.source == designs[i].design.id; });
  }
  for (std::size_t i = 0; i < designs.size(); ++i) {
    if (over[i] != nullptr) continue;
    over[i] = take_match(existing, taken, [&](const core::Design& e) {
      // A design with a recorded source is left out even when kind and name agree, because it
      // already belongs to another imported design.
      return !e.origin.source && core::design_kind(e) == core::design_kind(designs[i].design) &&
             e.name == designs[i].design.name;
    });
  }
  // Every id is settled before any design is built, because a theme may name an alert design that
  // comes later in the list.
  std::map<std::string, std::string> new_ids;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    new_ids.emplace(designs[i].design.id, over[i] != nullptr ? over[i]->id : new_ulid());
  }

  const std::int64_t now = base::now_unix_ms();
  std::vector<core::Design> built;
  for (const auto& d : designs) {
    core::Origin origin{core::OriginType::Import, std::string(base::take_chars(file.manifest.name, 120)), d.design.id};
    core::Design design = core::adopt_design(d.design, new_ids.at(d.design.id), std::move(origin), now);
    design.built_in = false;  // a file never brings a design that claims to ship with the program
    core::rename_design_media(design, media_ids);
    if (auto* theme = std::get_if<core::ThemeContent>(&design.content); theme && theme->alert_design) {
      // The theme still holds the alert design's id from the file, such as "alert1", and gets the
      // id that design has here. A "builtin." id stays as it is; any other is cleared, with a
      // note.
      if (auto it = new_ids.find(*theme->alert_design); it != new_ids.end()) {
        theme->alert_design = it->second;
      } else if (!theme->alert_design->starts_with("builtin.")) {
        theme->alert_design.reset();
        result.notes.push_back(fmt::format("{}: its alert design wasn't in the file, so it uses your own.", design.name));
      }
    }
    built.push_back(std::move(design));
  }

  for (std::size_t i = 0; i < built.size(); ++i) {
    if (over[i] != nullptr) {
      auto stored = update_design(db, built[i], /*fill_origin_source=*/true, std::nullopt);
      if (!stored) return std::unexpected(std::move(stored.error()));
      result.replaced.push_back(over[i]->id);
    } else if (auto stored = insert_design(db, built[i]); !stored) {
      return std::unexpected(std::move(stored.error()));
    }
  }
  if (file.manifest.files.empty() && result.media_added == 0) {
    result.notes.emplace_back("No pictures or sounds came with it: it uses the art built into Corvalith.");
  }
  for (auto& design : built) {
    // Read back so that the caller sees what the store kept, which for a design written over can
    // differ from what was built, as in its origin. If reading fails, the built design stands in,
    // since the import itself has succeeded.
    auto stored = get_design(db, design.id);
    result.designs.push_back(stored ? std::move(*stored) : std::move(design));
  }
  return result;
}

DesignResult<DesignImport> import_design_file(Database& db, const std::filesystem::path& path,
                                              std::span<const core::Design> existing) {
  auto file = open_design_file(path);
  if (!file) return std::unexpected(std::move(file.error()));
  auto designs = read_designs(*file);
  if (!designs) return std::unexpected(std::move(designs.error()));
  if (auto refs = check_references(*file, *designs); !refs) return std::unexpected(std::move(refs.error()));

  // The fresh id gives each import its own folder, so two imports can't mix their extracted files.
  // It is made only after the checks on designs and references, so a refusal there leaves nothing
  // to remove.
  const std::filesystem::path temp = db.data_folder() / "tmp" / ("design-" + new_ulid());
  std::error_code ec;
  std::filesystem::create_directories(temp, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  auto result = import_design_contents(db, *file, temp, *designs, existing);
  // The result holds no paths into this folder, so it can go on success and failure alike; an
  // error in removing it doesn't change the outcome.
  std::filesystem::remove_all(temp, ec);  // whatever happened
  return result;
}

}  // namespace corvalith::store
