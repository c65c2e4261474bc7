// Saving the hosted tip page's settings: the relay that hosts the page checks
// and keeps them, and only what it sends back (the saved settings with the
// page's address and webhooks) is stored here as the "tips" document, so a
// refused or failed request leaves the saved document as it was.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// `settings` is handed to the relay unchanged; the answer is the stored document.
[[nodiscard]] async::Task<EngineResult<json::Value>> save_tip_page(EngineRef engine, json::Value settings);

}  // namespace corvalith::engine
