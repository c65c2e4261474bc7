/*
 * Builds the starting settings documents. Most come straight from the member initialisers of their
 * structs, so changing such a default means editing the struct; only the chat filter and the
 * duplicate window are filled in here.
 */
#include "core/settings/feature_defaults.hpp"

#include "core/labels/counters.hpp"

namespace corvalith::core {

DiscordConfig default_live_announcement() { return {}; }
LoyaltyConfig default_loyalty_config() { return {}; }
MomentsConfig default_moments_config() { return {}; }
WelcomeConfig default_welcome_config() { return {}; }
ShoutoutConfig default_shoutout_config() { return {}; }

FilterConfig default_filter_config() {
  // The braces below fill members by position, so reordering the members of a filter section can
  // change a default without a compile error.
  FilterConfig c;
  c.words = {true, {}, true, FilterAction::Delete};
  // Twitch clips and YouTube links are welcome in chat.
  c.links = {true, role::BROADCASTER | role::MODERATOR | role::VIP | role::SUBSCRIBER,
             {"clips.twitch.tv", "youtube.com", "youtu.be"}, FilterAction::Delete, true};
  c.caps = {true, 15, 80, FilterAction::Delete};
  c.emotes = {false, 15, FilterAction::Delete};
  c.symbols = {false, 50, FilterAction::Delete};
  c.solicitation = {true, FilterAction::Delete};
  c.timeout_seconds = 600;
  c.exempt_roles = role::BROADCASTER | role::MODERATOR;
  c.max_length = 500;
  return c;
}

std::string default_counter_reply() { return std::string(kDefaultCounterReply); }

DuplicateWindow new_windowed_key_set() {
  DuplicateWindow w;
  w.window_ms = 900'000;
  w.capacity = 50'000;
  return w;
}

}  // namespace corvalith::core
