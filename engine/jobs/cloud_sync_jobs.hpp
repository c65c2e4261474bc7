// The store side of the cloud sync of documents: reading what this computer
// holds (overlays, alert rules, designs, the active alert design) and applying
// what comes back from the web. Deletions of synced documents report nothing:
// a document that is already gone is no error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/design/design.hpp"
#include "core/design/overlay.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

struct LocalDocuments {
  std::vector<core::Overlay> overlays;
  std::vector<core::AlertRule> alert_rules;
  std::vector<core::Design> designs;
  std::optional<std::string> active_alert_design;
};

inline constexpr std::size_t kOverlayCopyNameChars = core::kMaxOverlayName;

// Four reads one after another; the first failure ends the job.
[[nodiscard]] async::Task<EngineResult<LocalDocuments>> read_local_documents_job(const Engine& engine);
// The default rules are written once into an empty table.
[[nodiscard]] async::Task<EngineResult<std::vector<core::AlertRule>>> read_alert_rules_job(const Engine& engine);
// A rule naming an event kind the rules don't know is refused, nothing stored.
[[nodiscard]] async::Task<EngineResult<void>> save_synced_alert_rule_job(const Engine& engine, core::AlertRule rule);
[[nodiscard]] async::Task<void> delete_synced_alert_rule_job(const Engine& engine, std::string rule_id);
[[nodiscard]] async::Task<void> delete_synced_design_job(const Engine& engine, std::string design_id);
[[nodiscard]] async::Task<void> delete_synced_overlay_job(const Engine& engine, std::string overlay_id);

// Replaces the stored design of that id, or stores it when none can be read.
[[nodiscard]] async::Task<EngineResult<void>> apply_synced_design_job(const Engine& engine, core::Design design);
[[nodiscard]] async::Task<EngineResult<core::Design>> store_new_design_job(const Engine& engine, core::Design design);
// A new overlay gets a fresh token; a stored one keeps its token, so its page address stays.
[[nodiscard]] async::Task<EngineResult<core::Overlay>> apply_synced_overlay_job(const Engine& engine,
                                                                              core::Overlay overlay);
// None clears the choice; "builtin." ids are written as they are; any other id
// only when this computer holds that design, else the current choice stays.
[[nodiscard]] async::Task<EngineResult<void>> apply_synced_alert_design_job(const Engine& engine,
                                                                          std::optional<std::string> design_id);

// "<name trimmed> (this PC)", cut to 60 characters.
[[nodiscard]] std::string overlay_copy_name(std::string_view local_name);
// This PC's version of an overlay kept beside the web's, with its own id and token.
[[nodiscard]] async::Task<EngineResult<core::Overlay>> copy_local_overlay_job(const Engine& engine,
                                                                            core::Overlay local);

}  // namespace corvalith::engine
