/*
 * Matches request paths against a table of patterns and runs the handler of the best match.
 * Patterns are parsed into segments when they are registered; handle() first tries the nested
 * tables, then scores its own patterns, and falls back to a 404 or 405 answer. Layers are wrapped
 * around the handlers present at the time of the call, so routes, merges and nested tables that
 * should have a layer must be added before it. handle() is const and leaves the table unchanged;
 * what it learns goes into the request.
 */
#include "server/http/router.hpp"

#include <boost/url/pct_string_view.hpp>

#include <algorithm>
#include <map>

#include "base/text/utf8.hpp"

namespace corvalith::server {

namespace {

enum class SegKind : std::uint8_t { Literal, Param, Rest };

struct Segment {
  SegKind kind = SegKind::Literal;
  std::string text;  // the literal, or the parameter's name
};

struct Endpoint {
  std::string method;
  Handler handler;
  // kNoBodyLimit leaves the limit already on the request as it is.
  std::uint64_t body_limit = kNoBodyLimit;
};

struct PathEntry {
  std::string pattern;
  std::vector<Segment> segments;
  std::vector<Endpoint> endpoints;
  std::vector<Layer> not_allowed_layers;  // innermost first
};

struct Nested {
  std::string prefix;
  // Shared, so that the handler made for a request can hold the inner table too.
  std::shared_ptr<const Router> router;
  std::vector<Layer> layers;
};

// The result has at least one part: "/" gives one empty part, and "/a/" gives "a" and "", so a
// trailing slash makes a different path. The parts are views into the given text, which must
// outlive them; match() also relies on this to find its place in the path.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

std::expected<std::vector<Segment>, RouteError> parse_pattern(std::string_view pattern) {
  if (!pattern.starts_with('/')) return std::unexpected(RouteError{"a route pattern must begin with \"/\": " + std::string(pattern)});
  std::vector<Segment> out;
  const auto parts = split_path(pattern);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string_view p = parts[k];
    if (p.starts_with('{')) {
      // Less than three characters means "{}", a parameter without a name.
      if (!p.ends_with('}') || p.size() < 3) return std::unexpected(RouteError{"a malformed parameter in " + std::string(pattern)});
      std::string_view name = p.substr(1, p.size() - 2);
      if (name.starts_with('*')) {
        // A rest parameter takes all that remains, so nothing could match after it.
        // "/files/{*path}" becomes the literal "files" and the rest "path"; "{*}" is refused for
        // having no name.
        if (k + 1 != parts.size() || name.size() < 2) {
          return std::unexpected(RouteError{"a rest parameter must come last in " + std::string(pattern)});
        }
        out.push_back({SegKind::Rest, std::string(name.substr(1))});
      } else {
        out.push_back({SegKind::Param, std::string(name)});
      }
    } else if (p.find_first_of("{}") != std::string_view::npos) {
      return std::unexpected(RouteError{"a brace inside a literal segment in " + std::string(pattern)});
    } else {
      out.push_back({SegKind::Literal, std::string(p)});
    }
  }
  return out;
}

Handler wrap(Layer layer, Handler inner) {
  return [layer = std::move(layer), inner = std::move(inner)](Request& r) { return layer(r, inner); };
}

// The first layer ends up innermost and the last outermost, so the one added last sees the request
// first.
Handler wrap_all(const std::vector<Layer>& layers, Handler inner) {
  for (const auto& l : layers) inner = wrap(l, std::move(inner));
  return inner;
}

// The response is taken by value so that the coroutine owns it; the lambda that called may have
// returned before the task runs.
async::Task<Response> answer_now(Response r) { co_return r; }

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  auto escaped = boost::urls::make_pct_string_view(text);
  if (!escaped) return std::nullopt;
  // A "+" stays a plus here, unlike in a query, where it means a space.
  std::string out = escaped->decode();
  if (!base::valid_utf8(out)) return std::nullopt;
  return out;
}

struct Router::Impl {
  std::vector<PathEntry> paths;
  std::optional<Handler> fallback;
  std::vector<Nested> nested;
  std::vector<Layer> plain_404_layers;

  // Two patterns are the same if their kinds and literals agree; parameter names don't count.
  // "/a/{id}" and "/a/{name}" therefore share one entry, and it keeps the names registered first.
  PathEntry* find_pattern(const std::vector<Segment>& segs) {
    for (auto& p : paths) {
      if (p.segments.size() != segs.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < segs.size() && same; ++k) {
        same = p.segments[k].kind == segs[k].kind &&
               (segs[k].kind != SegKind::Literal || p.segments[k].text == segs[k].text);
      }
      if (same) return &p;
    }
    return nullptr;
  }

  RouteStatus add(std::string_view pattern, std::vector<Segment> segs, Endpoint endpoint,
                  const std::vector<Layer>& not_allowed_layers) {
    // The layers passed in are used only when the path is new; an existing entry keeps its own.
    // The pointer is into the vector, so it must be taken again after a push.
    PathEntry* entry = find_pattern(segs);
    if (!entry) {
      paths.push_back(PathEntry{std::string(pattern), std::move(segs), {}, not_allowed_layers});
      entry = &paths.back();
    }
    for (const auto& e : entry->endpoints) {
      if (e.method == endpoint.method) {
        return std::unexpected(RouteError{"the method " + endpoint.method + " is registered twice for " + std::string(pattern)});
      }
    }
    entry->endpoints.push_back(std::move(endpoint));
    return {};
  }

  // Scores a match: literals beat parameters beat the rest, place by place.
  static std::optional<std::vector<int>> match(const PathEntry& p, const std::vector<std::string_view>& parts,
                                               std::string_view path,
                                               std::vector<std::pair<std::string, std::string_view>>& raw) {
    // One number for each segment, compared from the left by the caller. The views put in raw
    // point into path.
    std::vector<int> score;
    raw.clear();
    for (std::size_t k = 0; k < p.segments.size(); ++k) {
      const Segment& s = p.segments[k];
      if (s.kind == SegKind::Rest) {
        if (k >= parts.size()) return std::nullopt;
        // The rest of the raw path from this segment on.
        const std::size_t offset = static_cast<std::size_t>(parts[k].data() - path.data());
        // Taken from the whole path so that its slashes stay: "/files/{*path}" on "/files/a/b"
        // yields "a/b". An empty rest is no match.
        const std::string_view rest = path.substr(offset);
        if (rest.empty()) return std::nullopt;
        raw.emplace_back(s.text, rest);
        score.push_back(1);
        return score;
      }
      if (k >= parts.size()) return std::nullopt;
      if (s.kind == SegKind::Literal) {
        if (parts[k] != s.text) return std::nullopt;
        score.push_back(3);
      } else {
        // An empty part fills no parameter, so "/items/" doesn't match "/items/{id}".
        if (parts[k].empty()) return std::nullopt;
        raw.emplace_back(s.text, parts[k]);
        score.push_back(2);
      }
    }
    // The loop only shows that the pattern fits the start of the path; here a longer path is
    // turned away.
    if (p.segments.size() != parts.size()) return std::nullopt;
    return score;
  }
};

// These are defined here because Impl is complete only in this file, and unique_ptr needs that to
// destroy it.
Router::Router() : impl_(std::make_unique<Impl>()) {}
Router::Router(Router&&) noexcept = default;
Router& Router::operator=(Router&&) noexcept = default;
Router::~Router() = default;

RouteStatus Router::route(std::string_view method, std::string_view pattern, Handler handler) {
  auto segs = parse_pattern(pattern);
  if (!segs) return std::unexpected(segs.error());
  return impl_->add(pattern, std::move(*segs), Endpoint{std::string(method), std::move(handler), kNoBodyLimit}, {});
}

// Covers the endpoints registered so far, replacing a limit set earlier. The fallback and nested
// tables are not touched.
void Router::limit_bodies(std::uint64_t limit) {
  for (auto& p : impl_->paths) {
    for (auto& e : p.endpoints) e.body_limit = limit;
  }
}

RouteStatus Router::merge(Router other) {
  if (impl_->fallback && other.impl_->fallback) return std::unexpected(RouteError{"both merged tables have a fallback"});
  // Handlers of the other table arrive already wrapped in its layers, and its 405 layers come
  // along for paths new to this one. If a method clashes, the merge stops there and the entries
  // added before it stay.
  for (auto& p : other.impl_->paths) {
    for (auto& e : p.endpoints) {
      if (auto s = impl_->add(p.pattern, p.segments, std::move(e), p.not_allowed_layers); !s) return s;
    }
  }
  for (auto& n : other.impl_->nested) impl_->nested.push_back(std::move(n));
  if (other.impl_->fallback) impl_->fallback = std::move(other.impl_->fallback);
  return {};
}

RouteStatus Router::nest(std::string_view prefix, Router inner) {
  // A prefix ends without a slash because handle() looks for the slash right after it; this also
  // rules out "/" alone.
  if (!prefix.starts_with('/') || prefix.ends_with('/')) {
    return std::unexpected(RouteError{"a nesting prefix begins with \"/\" and has none at its end: " + std::string(prefix)});
  }
  impl_->nested.push_back(Nested{std::string(prefix), std::make_shared<const Router>(std::move(inner)), {}});
  return {};
}

RouteStatus Router::fallback(Handler handler) {
  if (impl_->fallback) return std::unexpected(RouteError{"a table has one fallback"});
  impl_->fallback = std::move(handler);
  return {};
}

void Router::layer(Layer layer) {
  // Each kind of answer gets the layer: endpoints and the fallback are wrapped now, while 405,
  // nested and plain 404 answers store it and are wrapped when a request needs them.
  for (auto& p : impl_->paths) {
    for (auto& e : p.endpoints) e.handler = wrap(layer, std::move(e.handler));
    p.not_allowed_layers.push_back(layer);
  }
  if (impl_->fallback) impl_->fallback = wrap(layer, std::move(*impl_->fallback));
  for (auto& n : impl_->nested) n.layers.push_back(layer);
  impl_->plain_404_layers.push_back(std::move(layer));
}

std::vector<std::string> Router::methods_at(std::string_view path) const {
  std::vector<std::pair<std::string, std::string_view>> raw;
  const auto parts = split_path(path);
  for (const auto& p : impl_->paths) {
    if (Impl::match(p, parts, path, raw)) {
      std::vector<std::string> out;
      for (const auto& e : p.endpoints) out.push_back(e.method);
      return out;
    }
  }
  return {};
}

async::Task<Response> Router::handle(Request& request) const {
  // A copy, because route_path may be overwritten below and the parts are views into this string.
  // route_path is set when an outer table has already removed its prefix.
  const std::string path(request.route_path.empty() ? request.path() : std::string_view(request.route_path));

  for (const auto& n : impl_->nested) {
    // The slash must follow the prefix: "/api" takes "/api/x" and passes on "/x", but takes
    // neither "/apix" nor "/api" itself. A nested table that matches has the final say; this
    // table's own patterns aren't tried afterwards.
    if (path.size() > n.prefix.size() && path.starts_with(n.prefix) && path[n.prefix.size()] == '/') {
      request.route_path = path.substr(n.prefix.size());
      auto router = n.router;
      Handler inner = [router](Request& r) { return router->handle(r); };
      Handler h = wrap_all(n.layers, std::move(inner));
      // h stays alive in this frame until the task is finished. A lambda that is a coroutine reads
      // its captures from the closure, so that must not be destroyed earlier.
      auto task = h(request);
      co_return co_await std::move(task);
    }
  }

  const auto parts = split_path(path);
  const PathEntry* best = nullptr;
  std::vector<int> best_score;
  std::vector<std::pair<std::string, std::string_view>> raw;
  std::vector<std::pair<std::string, std::string_view>> best_raw;
  for (const auto& p : impl_->paths) {
    auto score = Impl::match(p, parts, path, raw);
    // Vectors compare from the left, so an early literal wins: for "/a/b", "/a/{x}" scores {3, 2}
    // and beats "/{y}/b" with {2, 3}. raw is copied because the next match clears it.
    if (score && (!best || *score > best_score)) {
      best = &p;
      best_score = std::move(*score);
      best_raw = raw;
    }
  }

  if (!best) {
    // The fallback was wrapped when the layers were added; the plain 404 below is wrapped on the
    // spot.
    if (impl_->fallback) {
      auto task = (*impl_->fallback)(request);
      co_return co_await std::move(task);
    }
    Handler plain = [](Request&) { return answer_now(Response::empty(404)); };
    Handler h = wrap_all(impl_->plain_404_layers, std::move(plain));
    auto task = h(request);
    co_return co_await std::move(task);
  }

  request.params.clear();
  for (const auto& [name, text] : best_raw) {
    // Decoding waits until the path is split and matched, so "a%2Fb" fills one parameter with
    // "a/b" instead of making two segments.
    auto decoded = percent_decode(text);
    if (!decoded) co_return Response::text(400, "text/plain; charset=utf-8", "Invalid URL: the path can't be decoded");
    request.params.emplace_back(name, std::move(*decoded));
  }

  const Endpoint* chosen = nullptr;
  for (const auto& e : best->endpoints) {
    if (e.method == request.method) chosen = &e;
  }
  // HEAD goes to the GET handler unless the path has a HEAD endpoint of its own, which the loop
  // above would have found.
  if (!chosen && request.method == "HEAD") {
    for (const auto& e : best->endpoints) {
      if (e.method == "GET") chosen = &e;
    }
  }
  if (chosen) {
    // Set before the handler is called, so that the limit is in place when it reads the body.
    if (chosen->body_limit != kNoBodyLimit) request.body_limit = chosen->body_limit;
    auto task = chosen->handler(request);
    co_return co_await std::move(task);
  }

  std::string allow;
  bool has_head = false;
  for (const auto& e : best->endpoints) {
    has_head |= e.method == "HEAD";
  }
  for (const auto& e : best->endpoints) {
    if (!allow.empty()) allow += ",";
    allow += e.method;
    // Since GET also answers HEAD, the header says so: GET and POST give "GET,HEAD,POST". has_head
    // prevents a second HEAD when one is registered.
    if (e.method == "GET" && !has_head) allow += ",HEAD";
  }
  Handler not_allowed = [allow](Request&) {
    Response r = Response::empty(405);
    r.headers.set("allow", allow);
    return answer_now(std::move(r));
  };
  Handler h = wrap_all(best->not_allowed_layers, std::move(not_allowed));
  auto task = h(request);
  co_return co_await std::move(task);
}

}  // namespace corvalith::server
