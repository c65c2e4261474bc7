// The router: method endpoints at path patterns, layers around them, per-route
// body limits, nesting under a prefix and merging of tables. A pattern segment
// is a literal, `{name}` (one non-empty segment) or, last, `{*name}` (the rest
// of the path); a literal wins over a parameter at the same place. A path
// without the request's method answers 405 with Allow; HEAD runs GET.
//
//   Router api;
//   api.route("GET", "/media/{id}", serve_media);        // std::expected: a clash is a programming error
//   api.limit_bodies(kApiBodyLimit);
//   api.fallback(no_route_fallback);
//   api.layer(authenticate);
//   app.nest("/api/v1", std::move(api));
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

using Handler = std::function<async::Task<Response>(Request&)>;
using Layer = std::function<async::Task<Response>(Request&, const Handler& next)>;

struct RouteError {
  std::string message;
};
inline const std::string& to_text(const RouteError& e) { return e.message; }

using RouteStatus = std::expected<void, RouteError>;

class Router {
 public:
  Router();
  Router(Router&&) noexcept;
  Router& operator=(Router&&) noexcept;
  ~Router();

  [[nodiscard]] RouteStatus route(std::string_view method, std::string_view pattern, Handler handler);
  // Gives every route present now this body limit.
  void limit_bodies(std::uint64_t limit);
  // Joins the other table's routes unchanged; a path in both gets the methods of both.
  [[nodiscard]] RouteStatus merge(Router other);
  // Requests whose path begins with prefix + "/" go to `inner`, without the prefix.
  [[nodiscard]] RouteStatus nest(std::string_view prefix, Router inner);
  [[nodiscard]] RouteStatus fallback(Handler handler);
  // Wraps everything present now: routes, their 405 answers, the fallback,
  // nested tables and the plain 404.
  void layer(Layer layer);

  // Dispatches one request. The router must outlive the returned task.
  async::Task<Response> handle(Request& request) const;

  // The methods registered at a path, in registration order (tests).
  std::vector<std::string> methods_at(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Percent-decodes a path segment; none for a bad escape or invalid UTF-8.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace corvalith::server
