/*
 * Finds the logger of a target in spdlog's registry or makes and registers one, copying the
 * default logger's sinks and level at that moment, so later calls share it.
 */
#include "store/db/log.hpp"

#include <string>

namespace corvalith::store {

std::shared_ptr<spdlog::logger> store_logger(std::string_view target) {
  const std::string name(target);
  if (auto l = spdlog::get(name)) return l;
  auto base = spdlog::default_logger();
  auto l = std::make_shared<spdlog::logger>(name, base->sinks().begin(), base->sinks().end());
  l->set_level(base->level());
  // Another thread may have registered it meanwhile; theirs wins.
  try {
    spdlog::register_logger(l);
  } catch (const spdlog::spdlog_ex&) {
    if (auto existing = spdlog::get(name)) return existing;
  }
  return l;
}

}  // namespace corvalith::store
