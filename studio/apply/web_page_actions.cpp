/*
 * Both functions work on the table of running web pages kept in the stage's applied state, looked
 * up by source name. A reload travels as a whole new config through the page's command channel to
 * its worker, while the list reads each page's flag and changes nothing.
 */
#include "studio/apply/web_page_actions.hpp"

#include <string>

#include <fmt/format.h>

#include "studio/apply/apply_stage.hpp"
#include "base/try.hpp"
#include "studio/document/apply_state.hpp"

namespace corvalith::studio {

StageResult<void> web_page_action(Stage& stage, std::string_view source, WebPageAction action) {
  CORVALITH_TRY(auto pages, stage.applied->web_pages.read());
  const auto& table = *pages;
  const auto page = table.find(std::string(source));
  // The name is checked before the action, so an unknown source is an error for every action.
  if (page == table.end()) return std::unexpected(StageError{fmt::format("\"{}\" isn't a web page here.", source)});
  switch (action) {
    case WebPageAction::Interact: return std::unexpected(StageError{"Clicking into a web page works on a Mac for now."});
    case WebPageAction::Stop: return {};
    case WebPageAction::Reload: {
      // The config is worked out anew from the page's kept settings and the canvas's present frame
      // rate, and then marked as a reload.
      auto config = web_page_wanted(page->second->settings, stage.canvas.frame_rate).config;
      config.reload = true;
      // A page whose worker has ended takes nothing; that is no failure.
      if (page->second->commands) (void)page->second->commands->send(std::move(config));
      return {};
    }
  }
  // Reached only with a value outside the enum, as each case above returns.
  return {};
}

std::vector<std::pair<std::string, bool>> web_page_list(Stage& stage) {
  std::vector<std::pair<std::string, bool>> list;
  auto pages = stage.applied->web_pages.read();
  // A table that can't be read gives the same empty list as one without pages, so a caller can't
  // tell the two apart.
  if (!pages) return list;
  // A page without a flag counts as not stalled; the null check has to come before the load.
  for (const auto& [name, page] : **pages) list.emplace_back(name, page->flag && page->flag->load());
  return list;
}

}  // namespace corvalith::studio
