// A settings document in use with its defaults because its row couldn't be
// read: its key and the store's text of what was wrong, for the page.
#pragma once

#include <string>

namespace corvalith::engine {

struct DamagedSetting {
  std::string key;
  std::string error;
  bool operator==(const DamagedSetting&) const = default;
};

}  // namespace corvalith::engine
