// Answers of the Studio host that are not scene edits, in their JSON forms:
// audio levels and picture statistics by source name, the scene collections of
// other programs found here and what importing one would do, the virtual
// camera's set-up state, the VST plug-ins found, and the collection library
// (the library's own shelf record).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "store/library_names.hpp"

namespace corvalith::studio {

// One audio source's meter readings, first channel first; a level that is
// not finite (silence is minus infinity) is written as null.
struct MeterLevels {
  std::array<float, 2> peak{};
  std::array<float, 2> magnitude{};
  std::array<float, 2> input_peak{};
  bool gated = false;
  bool speech = false;
  bool operator==(const MeterLevels&) const = default;
};
CORVALITH_JSON_RECORD(MeterLevels);

struct PictureStats {
  std::uint8_t luma = 0;
  std::uint8_t spread = 0;
  std::uint64_t sig = 0;
  bool operator==(const PictureStats&) const = default;
};
CORVALITH_JSON_RECORD(PictureStats);

[[nodiscard]] json::Value meter_levels_to_json(const std::map<std::string, MeterLevels>& levels);
[[nodiscard]] json::Value picture_stats_to_json(const std::map<std::string, PictureStats>& stats);

struct CollectionSummary {
  std::string id;
  std::string name;
  std::uint64_t scenes = 0;
  std::uint64_t sources = 0;
  bool operator==(const CollectionSummary&) const = default;
};
CORVALITH_JSON_RECORD(CollectionSummary);

// A row of "device_resets" or "skipped": the importer's words.
struct ImportNote {
  std::string category;
  std::string name;
  std::string kind;
  std::string reason;
  bool operator==(const ImportNote&) const = default;
};
CORVALITH_JSON_RECORD(ImportNote);

struct CollectionImportPreview {
  std::string source;  // "obs" or "streamlabs"
  std::string id;
  std::string name;
  std::uint64_t scenes = 0;
  std::uint64_t sources = 0;
  std::uint64_t web_pages = 0;
  std::vector<std::string> scene_names;
  std::uint64_t truncated_scenes = 0;
  std::vector<ImportNote> device_resets;
  std::uint64_t device_resets_total = 0;
  std::vector<std::string> blocked_pages;
  std::vector<ImportNote> skipped;
  std::uint64_t skipped_total = 0;
  std::vector<std::string> missing;  // source kinds the Studio doesn't offer, each once
  bool operator==(const CollectionImportPreview&) const = default;
};
CORVALITH_JSON_RECORD(CollectionImportPreview);

struct VirtualCameraSetupStatus {
  bool every_app_possible = false;
  bool every_app_on = false;
  bool store = false;  // runs as a packaged application
  bool operator==(const VirtualCameraSetupStatus&) const = default;
};
CORVALITH_JSON_RECORD(VirtualCameraSetupStatus);

struct VstPluginEntry {
  std::string path;
  std::string cid;
  std::string name;
  std::string vendor;
  std::string kinds;
  bool operator==(const VstPluginEntry&) const = default;
};
CORVALITH_JSON_RECORD(VstPluginEntry);

[[nodiscard]] json::Value collection_summaries_to_json(const std::vector<CollectionSummary>& collections);
[[nodiscard]] json::Value import_preview_to_json(const CollectionImportPreview& preview);
[[nodiscard]] json::Value virtual_camera_setup_to_json(const VirtualCameraSetupStatus& status);
[[nodiscard]] json::Value vst_plugins_to_json(const std::vector<VstPluginEntry>& plugins);
// The saved collections: "current" and "list" of {"id", "name"}.
[[nodiscard]] json::Value library_listing_to_json(const store::Shelf& listing);

}  // namespace corvalith::studio
