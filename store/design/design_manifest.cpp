/*
 * Ties the manifest's fields to their JSON keys, for reading and writing alike. FileEntry supplies
 * the values of the "files" map, so its form is needed wherever a manifest is converted. A renamed
 * key here changes the file format and would stop existing design files from being read.
 */
#include "store/design/design_manifest.hpp"

#include "base/json/form.hpp"

namespace corvalith::store {

CORVALITH_JSON_RECORD_FORM(FileEntry, "FileEntry", json::field("sha256", &FileEntry::sha256),
                           json::field("bytes", &FileEntry::bytes), json::field("mime", &FileEntry::mime))

CORVALITH_JSON_RECORD_FORM(DesignManifest, "DesignManifest", json::field("format", &DesignManifest::format),
                           json::field("version", &DesignManifest::version),
                           json::field("app_version", &DesignManifest::app_version),
                           json::field("created_at", &DesignManifest::created_at),
                           json::field("name", &DesignManifest::name), json::field("kind", &DesignManifest::kind),
                           json::field("designs", &DesignManifest::designs),
                           json::field("files", &DesignManifest::files, json::kDefault))

}  // namespace corvalith::store
