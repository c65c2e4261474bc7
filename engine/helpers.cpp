/*
 * Plain functions without state of their own: a folder path, two orderings that can be handed to
 * std::sort, a check of an HTTP answer and a piece of API schema.
 */
#include "engine/helpers.hpp"

#include <algorithm>

namespace corvalith::engine {

std::optional<std::filesystem::path> transcripts_folder(const Engine& engine) {
  auto folder = engine.data_folder();
  if (!folder) return std::nullopt;
  return *folder / "transcripts";
}

namespace {

int group_rank(std::string_view name) {
  if (name == "main") return 0;
  if (name == "vertical") return 1;
  if (name == "twitch_eb") return 2;
  // Ranked after the fallback below, so an unlisted name such as "x" lands between "twitch_eb" and
  // "light".
  if (name == "light") return 4;
  return 3;
}

unsigned char lower(char c) {
  // Through unsigned char, so bytes above 127 sort after ASCII even where char is signed; they are
  // never lowercased.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool encode_group_before(std::string_view a, std::string_view b) {
  const int ra = group_rank(a);
  const int rb = group_rank(b);
  if (ra != rb) return ra < rb;
  return a < b;
}

// Names that differ only in ASCII case count as equal: neither comes before the other, so
// std::sort may leave them in either order.
bool name_before_ignoring_case(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

bool custom_domain_needs_proof(std::uint16_t status, const json::Value& body) {
  if (status != 409 || !body.is_object()) return false;
  auto it = body.find("proof");
  return it != body.end() && it->is_object();
}

json::Value binary_string_schema() { return json::Value{{"type", "string"}, {"format", "binary"}}; }

}  // namespace corvalith::engine
