// Opening the encode groups planned for the enabled destinations as the
// Studio's stream starts: each group into the hub of its name, one after
// another. A group that is refused or fails is told at its destinations (and,
// but for a refused wide group, in the start's notes); the start fails only
// when no group opens.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kNoStreamPicture = "No active stream picture could start.";
// The member of the answer that carries the notes of groups that didn't open.
inline constexpr std::string_view kGroupNotesMember = "_group_notes";

// None: nothing to open (the host runs no groups, or the plan has none), so
// the caller streams directly. Otherwise the main output's status, or the
// sentence for why no group opened.
using OpenedGroups = std::optional<std::expected<json::Value, std::string>>;

// The caller holds the go-live, outputs and Studio switch locks.
[[nodiscard]] async::Task<OpenedGroups> open_planned_encode_groups(const Engine& engine,
                                                                   std::shared_ptr<studio::StudioHost> host);

}  // namespace corvalith::engine
