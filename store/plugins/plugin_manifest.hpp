// "plugin.json" of a plug-in package: who the plug-in is, its kind and which
// file of the package holds its body. The catalogue applies its own checks
// after reading; this reads the bytes, which come from outside.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/error.hpp"

namespace corvalith::store {

inline constexpr std::string_view kPluginManifestFile = "plugin.json";
// A manifest is a few lines; anything this big is not one.
inline constexpr std::size_t kPluginManifestLimit = 256 * 1024;

struct Manifest {
  std::string id;
  std::string name;
  std::string version;
  std::string author;
  std::string description;
  std::string kind;    // "effect", "logic" or "panel"
  std::string effect;  // the shader of an "effect" plug-in
  std::string module;  // the WebAssembly module of a "logic" plug-in
  std::string panel;   // the page of a "panel" plug-in
  std::vector<std::string> actions;
  bool operator==(const Manifest&) const = default;
};

// The manifest, or the first problem with its line and column. Only an
// object is a manifest.
[[nodiscard]] json::Result<Manifest> parse_plugin_manifest(std::string_view bytes);

// The body file named for the manifest's kind: "module" for logic, "panel"
// for panel, "effect" for every other kind.
[[nodiscard]] const std::string& plugin_body_file(const Manifest& manifest);

}  // namespace corvalith::store
