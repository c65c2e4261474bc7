// The streamer's own links ("My links", settings key "creator_links"): a
// handle or address per place, a schedule line and up to six custom links.
// Members this record does not know are kept and written back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

struct CustomLink {
  std::string label;
  std::string value;  // a link or handle
  bool operator==(const CustomLink&) const = default;
};
CORVALITH_JSON_RECORD(CustomLink);

struct CreatorLinks {
  std::optional<std::string> twitch;
  std::optional<std::string> youtube;
  std::optional<std::string> kick;
  std::optional<std::string> facebook;
  std::optional<std::string> discord;
  std::optional<std::string> instagram;
  std::optional<std::string> x;
  std::optional<std::string> tiktok;
  std::optional<std::string> website;
  std::optional<std::string> schedule_text;
  std::vector<CustomLink> custom;
  std::map<std::string, json::Value> others;
  bool operator==(const CreatorLinks&) const = default;
};
CORVALITH_JSON_RECORD(CreatorLinks);

}  // namespace corvalith::core
