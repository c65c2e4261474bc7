/*
 * Finds the multistream outputs of one named profile in a JSON config and reduces each server
 * address to its host. read_multistream_config picks the file and bounds its size, then
 * parse_multistream_config walks the text. Members of an unexpected type are skipped, so a partly
 * odd config still yields its readable outputs.
 */
#include "golive/multistream_config.hpp"

#include <iterator>
#include <system_error>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/whole_file.hpp"

namespace corvalith::golive {

namespace {

// The text after "://" up to the next ":", "/" or "?".
std::string host_of(std::string_view server) {
  const auto scheme = server.find("://");
  if (scheme != std::string_view::npos) server.remove_prefix(scheme + 3);
  return std::string(server.substr(0, server.find_first_of(":/?")));
}

void take_outputs(const json::Value& profile, const char* member, std::vector<MultistreamOutput>& out) {
  const auto list = profile.find(member);
  if (list == profile.end() || !list->is_array()) return;
  for (const auto& output : *list) {
    if (!output.is_object()) continue;
    const auto name = output.find("name");
    if (name == output.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) continue;
    const auto server = output.find("stream_server");
    // An output without a server text is still listed, with an empty host.
    const std::string host =
        server != output.end() && server->is_string() ? host_of(server->get_ref<const std::string&>()) : std::string();
    out.push_back({name->get<std::string>(), host});
  }
}

}  // namespace

std::vector<MultistreamOutput> parse_multistream_config(std::string_view text, std::string_view profile) {
  std::vector<MultistreamOutput> out;
  auto doc = json::parse_value(text);
  if (!doc || !doc->is_object()) return out;
  const auto profiles = doc->find("profiles");
  if (profiles == doc->end() || !profiles->is_array()) return out;
  for (const auto& p : *profiles) {
    if (!p.is_object()) continue;
    const auto name = p.find("name");
    // The match is exact, including case, and the first profile of that name ends the search.
    if (name == p.end() || !name->is_string() || name->get_ref<const std::string&>() != profile) continue;
    take_outputs(p, "outputs", out);
    take_outputs(p, "vertical_outputs", out);
    break;
  }
  return out;
}

std::optional<std::vector<MultistreamOutput>> read_multistream_config(std::span<const std::filesystem::path> candidates,
                                                                      std::string_view profile) {
  for (const auto& path : candidates) {
    std::error_code ec;
    // With the error_code overload a missing path is simply not a regular file, and the loop moves
    // on instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMultistreamConfigLimit) return std::nullopt;
    // The limit is passed again because the file can grow after its size was taken.
    auto text = base::read_whole_file(path, kMultistreamConfigLimit);
    if (!text) return std::nullopt;
    // Text that can't be parsed gives an empty list here, which callers can tell from nullopt.
    return parse_multistream_config(*text, profile);
  }
  return std::nullopt;
}

}  // namespace corvalith::golive
