// The going-live notice posted to the streamer's Discord (settings key
// "discord"). The webhook address is a secret and lives in the secret store,
// never here.
#pragma once

#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct DiscordConfig {
  bool enabled = true;
  // The inner quotes are part of the template: a blank title reads "Come hang out."
  std::string template_text = "{name} is live on {platform}! {title|default:\"Come hang out.\"} {url}";  // "template"
  bool mention_everyone = false;
  bool operator==(const DiscordConfig&) const = default;
};
CORVALITH_JSON_RECORD(DiscordConfig);

}  // namespace corvalith::core
