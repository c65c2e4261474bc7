// Saving the Studio's files from the window's thread. Only the serialising happens
// there: the bytes go to the durable save queue, whose worker writes a temporary
// file, syncs it, renames it over the old one and keeps the old one as ".bak", so a
// crash in the middle of a save never costs the collection.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {

// Queues the stage's collection for `path`; nothing while `skip` (a blank canvas
// that must not overwrite the collection's file).
void save_studio_files(bool skip, Stage& stage, const std::filesystem::path& path);
// Queues any JSON value, pretty-printed.
void save_studio_json(const std::filesystem::path& path, const json::Value& value);
// Queues a text made already (a document whose members keep their order).
void save_studio_text(const std::filesystem::path& path, std::string text);
// The session marker: what the Studio is doing now; none queues its removal.
void write_studio_activity(const std::filesystem::path& data_folder, const std::optional<Recovered>& activity);
// At quit, before the Studio closes: from then on the session marker is only ever
// removed, so a snapshot taken just before the close can't bring it back after it.
void finish_session_marker();

}  // namespace corvalith::studio
