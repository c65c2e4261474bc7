// The Facebook Graph client acting as one Page with the Page's token (never
// logged or shown): every answer becomes a JSON value or a `GraphError`, and
// the few calls the connector and the comment feed are built from. The Page
// record is what the Facebook sign-in produces and the keychain keeps.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "connector/http/form_encoding.hpp"
#include "connector/http/http_client.hpp"

namespace corvalith::facebook {

namespace graph_error {
struct Unreachable { std::string text; };
struct SignInNeeded {};
// The wait is 60 seconds unless whoever builds the error sets another one.
struct RateLimited { std::uint64_t seconds = 60; };
struct Refused { std::string text; };
struct Unexpected { std::string text; };
struct Other { std::string text; };
}  // namespace graph_error

// One type for the ways a call can fail, used as a plain variant: inherited constructors take an
// alternative directly, and the aliases let callers write `GraphError::Refused`. Four alternatives
// have the same shape, a single text, so only the type tells them apart. A default-built error
// holds `Unreachable` with an empty text, as that comes first.
struct GraphError : std::variant<graph_error::Unreachable, graph_error::SignInNeeded, graph_error::RateLimited,
                                 graph_error::Refused, graph_error::Unexpected, graph_error::Other> {
  using variant::variant;
  using Unreachable = graph_error::Unreachable;
  using SignInNeeded = graph_error::SignInNeeded;
  using RateLimited = graph_error::RateLimited;
  using Refused = graph_error::Refused;
  using Unexpected = graph_error::Unexpected;
  using Other = graph_error::Other;
};

[[nodiscard]] std::string to_text(const GraphError& e);

// Equality compares every field, the token included, so the same Page with a renewed token counts
// as a different value.
struct Page {
  std::string id;
  std::string name;
  std::string access_token;
  std::optional<std::string> avatar_url;
  bool operator==(const Page&) const = default;
};
CORVALITH_JSON_RECORD(Page);

struct FacebookSignIn {
  std::string user_id;
  std::string user_name;
  std::vector<Page> pages;
};

// Because `server` keeps its closing slash, the full address is `server` followed directly by
// `key`, with nothing put between them.
struct LiveVideo {
  std::string id;
  std::string server;  // ends in "/"
  std::string key;
  std::optional<std::string> permalink_url;
};

// 1 to 128 ASCII letters, digits, "-" or "_".
[[nodiscard]] bool is_facebook_id(std::string_view id) noexcept;
[[nodiscard]] std::optional<std::pair<std::string, std::string>> split_stream_address(std::string_view address);
[[nodiscard]] std::optional<std::string> absolute_permalink(std::string_view text);
[[nodiscard]] std::optional<FacebookSignIn> read_facebook_sign_in(const json::Value& data);

inline constexpr std::string_view kFacebookSite = "https://www.facebook.com";

class Graph {
 public:
  // Three strings in a row: swapped arguments still compile, so keep the order base, page id,
  // token.
  Graph(std::string base, std::string page_id, std::string token, connector::http::ClientOptions options = {});

  // Arguments come by value so that a task can own them after the caller's temporaries are gone.
  // The Graph itself isn't copied and has to outlive its tasks. No `body` at all is distinct from
  // a body that is JSON null.
  [[nodiscard]] async::Task<std::expected<json::Value, GraphError>> graph_request(std::string method, std::string path,
                                                                                connector::http::QueryPairs query,
                                                                                std::optional<json::Value> body) const;
  // Two layers to check: the outer one says whether the call worked, the inner one whether there
  // is an id.
  [[nodiscard]] async::Task<std::expected<std::optional<std::string>, GraphError>> live_video_id() const;
  [[nodiscard]] async::Task<std::expected<LiveVideo, GraphError>> create_live_video(std::string title,
                                                                                  std::optional<std::string> description,
                                                                                  std::optional<std::int64_t> start_s) const;
  [[nodiscard]] async::Task<std::expected<void, GraphError>> post_comment(std::string video_id, std::string message) const;
  [[nodiscard]] async::Task<std::expected<void, GraphError>> delete_object(std::string id) const;
  [[nodiscard]] async::Task<std::expected<void, GraphError>> update_live_video(std::string video_id,
                                                                             json::Value fields) const;

  // The reference points into this object and ends with it.
  [[nodiscard]] const std::string& page_id() const { return page_id_; }
  // Prints ".." where the token would be, as in `Graph { base: "b", page_id: "1", .. }`; a new
  // field that holds a secret has to stay out as well.
  [[nodiscard]] std::string fmt() const { return "Graph { base: \"" + base_ + "\", page_id: \"" + page_id_ + "\", .. }"; }

 private:
  std::string base_;
  std::string page_id_;
  std::string token_;
  connector::http::Client client_;
};

}  // namespace corvalith::facebook
