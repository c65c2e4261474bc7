/*
 * Copies a pack import's summary into a JSON object, converting the compound fields with to_value
 * and writing empty ones as well.
 */
#include "store/pack/import_result_view.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {

json::Value import_result_to_json(const PackImportSummary& summary) {
  json::Value out = json::Value::object();
  out["imported"] = json::to_value(summary.imported);
  out["media_files"] = summary.media_files;
  out["backup"] = summary.backup;
  out["held_back"] = json::to_value(summary.held_back);
  return out;
}

}  // namespace corvalith::store
