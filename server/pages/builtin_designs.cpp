/*
 * Turns the embedded catalogue text into designs and puts the acceptable ones into the given slot.
 * Entries can fall out at two stages: reading drops elements whose JSON doesn't fit a design, and
 * installing drops bad ids, repeats and designs that fail the check. Each dropped entry is logged
 * and the loop goes on, so a bad entry costs only itself.
 */
#include "server/pages/builtin_designs.hpp"

#include <set>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "core/design/checks/design_check.hpp"
#include "server/pages/embedded_assets.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server"};
constexpr base::LogTarget kDesignsLog{"corvalith_engine::designs"};
constexpr std::string_view kCatalogFormat = "corvalith-designs";
constexpr std::uint32_t kCatalogVersion = 1;

struct Catalog {
  std::string format;
  std::uint32_t version = 0;
  // Kept as raw JSON so that a malformed design fails alone in read_design_catalog, not together
  // with the whole catalogue.
  std::vector<json::Value> designs;
};
CORVALITH_JSON_RECORD(Catalog);
CORVALITH_JSON_RECORD_FORM(Catalog, "Catalog", json::field("format", &Catalog::format),
                           json::field("version", &Catalog::version), json::field("designs", &Catalog::designs));

}  // namespace

std::vector<core::Design> read_design_catalog(std::string_view text) {
  auto catalog = json::from_text<Catalog>(text);
  if (!catalog) {
    base::log_warn(kLog, "the built-in design catalogue can't be read error={}", to_text(catalog.error()));
    return {};
  }
  // Lower version numbers pass: 0 and 1 are read alike, while 2 is refused before any design is
  // parsed.
  if (catalog->format != kCatalogFormat || catalog->version > kCatalogVersion) {
    base::log_warn(kLog, "unknown design catalogue format={} version={}", catalog->format, catalog->version);
    return {};
  }
  std::vector<core::Design> out;
  for (const auto& element : catalog->designs) {
    auto design = json::from_value<core::Design>(element);
    if (!design) {
      base::log_warn(kLog, "skipped a built-in design that can't be read error={}", to_text(design.error()));
      continue;
    }
    out.push_back(std::move(*design));
  }
  return out;
}

std::vector<core::Design> load_builtin_designs() {
  const AssetEntry* catalog = lookup_overlay_asset(kCatalogPath);
  if (!catalog) return {};
  return read_design_catalog(asset_text(*catalog));
}

void install_builtin_designs(BuiltinDesigns& slot, std::vector<core::Design> designs) {
  std::set<std::string> seen;
  std::vector<core::Design> accepted;
  for (auto& d : designs) {
    // The prefix is tested first, so an id without it never enters the set. Ids enter before the
    // design check: if a broken design comes first, a later one with the same id is still dropped
    // as a repeat.
    if (!d.id.starts_with("builtin.") || !seen.insert(d.id).second) {
      base::log_warn(kDesignsLog, "skipped a built-in design with a bad or repeated id id={}", d.id);
      continue;
    }
    const core::DesignCheck check = core::validate_design(d);
    if (const auto* bad = std::get_if<core::design_check::Invalid>(&check)) {
      base::log_warn(kDesignsLog, "skipped a broken built-in design id={} error={}", d.id, bad->message);
      continue;
    }
    if (const auto* newer = std::get_if<core::design_check::TooNew>(&check)) {
      base::log_warn(kDesignsLog, "skipped a broken built-in design id={} error=made for design format {}", d.id,
                     newer->schema);
      continue;
    }
    accepted.push_back(std::move(d));
  }
  // Runs even when nothing was accepted; the slot is then given an empty list.
  slot.replace(std::move(accepted));
}

}  // namespace corvalith::server
