// The thread of one web page source: a page browser kept alive for it, its
// screencast turned into pictures of the source's engine input at most at the
// source's frame rate, new settings applied as they come, and a watchdog that asks
// a silent page for a picture, reloads it with growing pauses, and at last marks
// it stalled. Starts that fail are tried again after 3, 6, 12... up to 60 seconds.
#pragma once

#include <chrono>
#include <cstdint>

#include "studio/services/page_browser.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

enum class PageOutcome : std::uint8_t { Stop, RestartLater, RestartNow };

void run_web_page(WebPageJob job);

// Runs one browser until it ends, the settings need a new one, or the channel closes.
[[nodiscard]] PageOutcome run_page_session(PageSession& session, WebPageConfig& settings, WebPageJob& job);

// The pause after `failures` starts in a row have failed (1 or more).
[[nodiscard]] std::chrono::seconds page_start_pause(std::uint32_t failures);

}  // namespace corvalith::studio
