/*
 * Turns the Studio host's answer records into JSON values. Each record form pairs JSON keys with
 * struct members, and the functions at the end hand a record, or a map or vector of records, to
 * json::to_value, which applies the forms to the nested records too. Nothing is computed or
 * checked on the way: the values go out as the caller filled them in.
 */
#include "studio/scenes/studio_host_results.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/tuple.hpp"
#include "base/json/value.hpp"
#include "store/studio/library.hpp"

namespace corvalith::studio {

using json::field;

// The quoted name is the key that readers of the JSON see, so it must stay as it is when a C++
// member is renamed. The order of the fields doesn't shape the text: peak comes first here, yet
// the written object starts with "gated".
CORVALITH_JSON_RECORD_FORM(MeterLevels, "MeterLevels", field("peak", &MeterLevels::peak),
                           field("magnitude", &MeterLevels::magnitude),
                           field("input_peak", &MeterLevels::input_peak), field("gated", &MeterLevels::gated),
                           field("speech", &MeterLevels::speech))

CORVALITH_JSON_RECORD_FORM(PictureStats, "PictureStats", field("luma", &PictureStats::luma),
                           field("spread", &PictureStats::spread), field("sig", &PictureStats::sig))

CORVALITH_JSON_RECORD_FORM(CollectionSummary, "CollectionSummary", field("id", &CollectionSummary::id),
                           field("name", &CollectionSummary::name), field("scenes", &CollectionSummary::scenes),
                           field("sources", &CollectionSummary::sources))

CORVALITH_JSON_RECORD_FORM(ImportNote, "ImportNote", field("category", &ImportNote::category),
                           field("name", &ImportNote::name), field("kind", &ImportNote::kind),
                           field("reason", &ImportNote::reason))

CORVALITH_JSON_RECORD_FORM(CollectionImportPreview, "CollectionImportPreview",
                           field("source", &CollectionImportPreview::source),
                           field("id", &CollectionImportPreview::id), field("name", &CollectionImportPreview::name),
                           field("scenes", &CollectionImportPreview::scenes),
                           field("sources", &CollectionImportPreview::sources),
                           field("web_pages", &CollectionImportPreview::web_pages),
                           field("scene_names", &CollectionImportPreview::scene_names),
                           field("truncated_scenes", &CollectionImportPreview::truncated_scenes),
                           field("device_resets", &CollectionImportPreview::device_resets),
                           field("device_resets_total", &CollectionImportPreview::device_resets_total),
                           field("blocked_pages", &CollectionImportPreview::blocked_pages),
                           field("skipped", &CollectionImportPreview::skipped),
                           field("skipped_total", &CollectionImportPreview::skipped_total),
                           field("missing", &CollectionImportPreview::missing))

CORVALITH_JSON_RECORD_FORM(VirtualCameraSetupStatus, "VirtualCameraSetupStatus",
                           field("every_app_possible", &VirtualCameraSetupStatus::every_app_possible),
                           field("every_app_on", &VirtualCameraSetupStatus::every_app_on),
                           field("store", &VirtualCameraSetupStatus::store))

CORVALITH_JSON_RECORD_FORM(VstPluginEntry, "VstPluginEntry", field("path", &VstPluginEntry::path),
                           field("cid", &VstPluginEntry::cid), field("name", &VstPluginEntry::name),
                           field("vendor", &VstPluginEntry::vendor), field("kinds", &VstPluginEntry::kinds))

json::Value meter_levels_to_json(const std::map<std::string, MeterLevels>& levels) { return json::to_value(levels); }
// The map's keys become the object's keys, and the 64-bit sig is written as a full integer, not
// rounded through a double.
json::Value picture_stats_to_json(const std::map<std::string, PictureStats>& stats) { return json::to_value(stats); }
// The vector's order is kept in the array; an empty vector gives [] and not null.
json::Value collection_summaries_to_json(const std::vector<CollectionSummary>& collections) {
  return json::to_value(collections);
}
// The totals are members of their own and aren't derived from the lists, so the caller must set
// device_resets_total and skipped_total along with the rows. Empty lists are still written, as [].
json::Value import_preview_to_json(const CollectionImportPreview& preview) { return json::to_value(preview); }
json::Value virtual_camera_setup_to_json(const VirtualCameraSetupStatus& status) { return json::to_value(status); }
// The kinds of a plug-in stay one string, such as "Fx|EQ"; it isn't split into an array.
json::Value vst_plugins_to_json(const std::vector<VstPluginEntry>& plugins) { return json::to_value(plugins); }
// No form for store::Shelf is set out above; to_value relies on the one that belongs to the
// library's record, so a change there changes this answer.
json::Value library_listing_to_json(const store::Shelf& listing) { return json::to_value(listing); }

}  // namespace corvalith::studio
