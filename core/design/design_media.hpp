// The media files of the streamer's library that designs and overlays refer
// to by name: the list a design needs (built-in "asset:" media excluded), the
// renaming of references after imported files were stored under new names,
// and whether an overlay uses a file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/design.hpp"
#include "core/design/overlay.hpp"

namespace corvalith::core {

// Distinct references in the order first met.
using MediaRefs = std::vector<std::string>;
using MediaRenames = std::map<std::string, std::string, std::less<>>;

void add_media_ref(MediaRefs& refs, const std::optional<std::string>& ref);

// The widget settings' "media", "alt_media", "poster", "on_show_media" and
// "loop_media", in that order.
void widget_media_refs(MediaRefs& refs, const Widget& widget);

MediaRefs collect_design_files(const Design& design);

void rename_design_media(Design& design, const MediaRenames& renames);
void resolve_media_refs(Widget& widget, const MediaRenames& renames);

// Whether a layer of the overlay shows the file.
bool overlay_uses_media(const Overlay& overlay, std::string_view ref);

}  // namespace corvalith::core
