// The store's loggers, one per log target ("corvalith_store::db", ...). Each
// shares the sinks of the program's default logger.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace corvalith::store {

std::shared_ptr<spdlog::logger> store_logger(std::string_view target);

}  // namespace corvalith::store
