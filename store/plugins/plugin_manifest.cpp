/*
 * Turns the bytes of a manifest into a Manifest. The size is checked first, then the JSON form
 * fills a ManifestRead, and its known members are moved into the result while the unknown ones are
 * dropped. plugin_body_file later picks one of the three file members by kind.
 */
#include "store/plugins/plugin_manifest.hpp"

#include <map>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {

namespace {

// What the form reads into: the manifest's members, and the members it
// doesn't know set aside, which also keeps the form from taking an array.
struct ManifestRead {
  std::string id, name, version, author, description, kind, effect, module, panel;
  std::vector<std::string> actions;
  std::map<std::string, json::Value> others;
};
CORVALITH_JSON_RECORD(ManifestRead);

using json::field;
using json::kDefault;

// Members without kDefault must be present. The default covers only a missing member: an author of
// null is still an error.
CORVALITH_JSON_RECORD_FORM(ManifestRead, "Manifest", json::rest(&ManifestRead::others),
                           field("id", &ManifestRead::id), field("name", &ManifestRead::name),
                           field("version", &ManifestRead::version),
                           field("author", &ManifestRead::author, kDefault),
                           field("description", &ManifestRead::description, kDefault),
                           field("kind", &ManifestRead::kind), field("effect", &ManifestRead::effect, kDefault),
                           field("module", &ManifestRead::module, kDefault),
                           field("panel", &ManifestRead::panel, kDefault),
                           field("actions", &ManifestRead::actions, kDefault))

}  // namespace

json::Result<Manifest> parse_plugin_manifest(std::string_view bytes) {
  // Checked before parsing, so an oversized input costs no parse; exactly kPluginManifestLimit
  // bytes still pass.
  if (bytes.size() > kPluginManifestLimit) {
    return std::unexpected(json::custom_error(
        fmt::format("the file is larger than {} KiB, too large for a manifest", kPluginManifestLimit / 1024)));
  }
  auto read = json::from_text<ManifestRead>(bytes);
  if (!read) return std::unexpected(std::move(read.error()));
  auto& r = *read;
  // Filled by position, and nine of the members are strings, so a swapped pair would compile
  // unnoticed.
  return Manifest{std::move(r.id),   std::move(r.name),   std::move(r.version), std::move(r.author),
                  std::move(r.description), std::move(r.kind), std::move(r.effect), std::move(r.module),
                  std::move(r.panel), std::move(r.actions)};
}

// The reference points into the manifest and must not outlive it.
const std::string& plugin_body_file(const Manifest& manifest) {
  if (manifest.kind == "logic") return manifest.module;
  if (manifest.kind == "panel") return manifest.panel;
  return manifest.effect;
}

}  // namespace corvalith::store
