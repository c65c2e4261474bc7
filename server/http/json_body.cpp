/*
 * Reads a request's body as text and decodes it as JSON, turning failures into an ApiError that
 * names the member at fault. Reading and decoding are separate steps, each in a strict form and an
 * optional one. While decoding, thin wrappers stand between the caller's decoder and the real
 * reader: a PathReader wraps the visitor it is given, the visitor wraps the map or array it
 * visits, and these wrap each value in a new PathReader with a longer path. All of them share one
 * PathCapture, which keeps the first failure marked.
 */
#include "server/http/json_body.hpp"

#include <memory>
#include <optional>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/ascii.hpp"

namespace corvalith::server {

namespace {

// Shared by the check of the declared length and by failed reads of the body, so a client gets the
// same 413 either way.
ApiError too_large() {
  return api_error(413, "too_large", "The request is too big; the limit is " + std::to_string(1024) + " KB.");
}

// Records where in the body a failure arose: member names joined by ".",
// array places as "[n]". The deepest reader that sees a failure names it.
struct PathCapture {
  // Unset until something fails; an empty string means the failure was in the outermost value.
  std::optional<std::string> path;
};

// At the top the parent is empty, so "age" stays "age"; under "user" it becomes "user.age".
std::string member_path(const std::string& parent, std::string_view key) {
  return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

class PathReader;

// Only maps and arrays need wrapping, since they alone lead to deeper values. A failure in a plain
// value is marked by the PathReader that started the read.
class PathVisitor final : public json::Visitor {
 public:
  PathVisitor(json::Visitor& inner, PathCapture& capture, const std::string& path)
      : inner_(inner), capture_(capture), path_(path) {}
  void expecting(std::string& out) const override { inner_.expecting(out); }
  json::Status visit_map(json::MapAccess& map) override;
  json::Status visit_seq(json::SeqAccess& seq) override;
  json::Status visit_null() override { return inner_.visit_null(); }
  json::Status visit_bool(bool v) override { return inner_.visit_bool(v); }
  json::Status visit_u64(std::uint64_t v) override { return inner_.visit_u64(v); }
  json::Status visit_i64(std::int64_t v) override { return inner_.visit_i64(v); }
  json::Status visit_f64(double v) override { return inner_.visit_f64(v); }
  json::Status visit_str(std::string_view v) override { return inner_.visit_str(v); }

  // The member key read last, for a refused extra member.
  std::optional<std::string> last_key;

 private:
  json::Visitor& inner_;
  PathCapture& capture_;
  // Refers to the path of the PathReader whose compound() holds this visitor on its stack, so the
  // visitor must not outlive that call.
  const std::string& path_;
};

// Forwards each read to the inner reader and marks a failure with its own path on the way out.
class PathReader final : public json::Deserializer {
 public:
  PathReader(json::Deserializer& inner, PathCapture& capture, std::string path)
      : inner_(inner), capture_(capture), path_(std::move(path)) {}

  json::Status read_bool(bool& out) override { return note(inner_.read_bool(out)); }
  json::Status read_unsigned(std::uint64_t& out, json::IntWidth w) override { return note(inner_.read_unsigned(out, w)); }
  json::Status read_signed(std::int64_t& out, json::IntWidth w) override { return note(inner_.read_signed(out, w)); }
  json::Status read_float(double& out, bool is_f32) override { return note(inner_.read_float(out, is_f32)); }
  json::Status read_string(std::string& out) override { return note(inner_.read_string(out)); }
  json::Result<bool> read_null() override {
    auto r = inner_.read_null();
    if (!r) mark(r.error());
    return r;
  }
  json::Status read_struct(json::Visitor& v) override { return compound(v, &json::Deserializer::read_struct); }
  json::Status read_seq(json::Visitor& v) override { return compound(v, &json::Deserializer::read_seq); }
  json::Status read_map(json::Visitor& v) override { return compound(v, &json::Deserializer::read_map); }
  json::Status read_any(json::Visitor& v) override { return compound(v, &json::Deserializer::read_any); }
  json::Status read_enum(std::span<const std::string_view> names, std::size_t& index) override {
    return note(inner_.read_enum(names, index));
  }
  json::Status read_identifier(std::span<const std::string_view> names, std::size_t& index) override {
    return note(inner_.read_identifier(names, index));
  }
  json::Status skip() override { return note(inner_.skip()); }
  json::Error fix_position(json::Error e) override { return inner_.fix_position(std::move(e)); }

  const std::string& path() const { return path_; }
  PathCapture& capture() { return capture_; }

 private:
  void mark(const json::Error&, std::optional<std::string> path = std::nullopt) {
    // The first mark wins. Failures return from the inside out, so for a bad value at "user.age"
    // that reader marks first, and the readers of "user" and of the whole body then change
    // nothing.
    if (!capture_.path) capture_.path = path ? *path : path_;
  }
  json::Status note(json::Status s) {
    if (!s) mark(s.error());
    return s;
  }
  // The member pointer lets one function serve the four reads that take a visitor; the call still
  // reaches the inner reader's own override.
  json::Status compound(json::Visitor& v, json::Status (json::Deserializer::*read)(json::Visitor&)) {
    PathVisitor wrapped(v, capture_, path_);
    json::Status s = (inner_.*read)(wrapped);
    if (!s) {
      // A refused extra member is named by its own key; a missing or
      // repeated member belongs to the body around it.
      if (wrapped.last_key && s.error().message.starts_with("unknown field")) {
        mark(s.error(), member_path(path_, *wrapped.last_key));
      } else {
        mark(s.error());
      }
    }
    return s;
  }

  json::Deserializer& inner_;
  PathCapture& capture_;
  std::string path_;
};

class PathMap final : public json::MapAccess {
 public:
  PathMap(json::MapAccess& inner, PathCapture& capture, const std::string& path, PathVisitor& owner)
      : inner_(inner), capture_(capture), path_(path), owner_(owner) {}
  json::Result<bool> next_key(std::string_view& key) override {
    auto r = inner_.next_key(key);
    if (r && *r) {
      // Copied because value() needs the key later, when the caller's view may have moved on.
      key_ = std::string(key);
      owner_.last_key = key_;
    } else if (r) {
      // The map has ended, so an error found from here on, such as a missing member, must not be
      // blamed on the last key.
      owner_.last_key.reset();
    }
    return r;
  }
  json::Result<json::Deserializer*> value() override {
    auto d = inner_.value();
    if (!d) return d;
    // The new child replaces the previous one, so a returned pointer is good only until the next
    // call or the end of this map.
    child_ = std::make_unique<PathReader>(**d, capture_, member_path(path_, key_));
    return child_.get();
  }

 private:
  json::MapAccess& inner_;
  PathCapture& capture_;
  const std::string& path_;
  PathVisitor& owner_;
  std::string key_;
  std::unique_ptr<PathReader> child_;
};

class PathSeq final : public json::SeqAccess {
 public:
  PathSeq(json::SeqAccess& inner, PathCapture& capture, const std::string& path)
      : inner_(inner), capture_(capture), path_(path) {}
  json::Result<json::Deserializer*> next() override {
    auto d = inner_.next();
    // A null pointer without an error marks the end of the array and is passed on unwrapped. The
    // index grows only for real elements: the first one under "tags" is "tags[0]".
    if (!d || !*d) return d;
    child_ = std::make_unique<PathReader>(**d, capture_, path_ + "[" + std::to_string(index_++) + "]");
    return child_.get();
  }

 private:
  json::SeqAccess& inner_;
  PathCapture& capture_;
  const std::string& path_;
  std::size_t index_ = 0;
  std::unique_ptr<PathReader> child_;
};

json::Status PathVisitor::visit_map(json::MapAccess& map) {
  // Passing *this lets the map record each key in last_key, where compound() looks after a
  // failure.
  PathMap wrapped(map, capture_, path_, *this);
  return inner_.visit_map(wrapped);
}

json::Status PathVisitor::visit_seq(json::SeqAccess& seq) {
  // A record read as an array names its members by place too.
  PathSeq wrapped(seq, capture_, path_);
  return inner_.visit_seq(wrapped);
}

}  // namespace

// Judges only the declared length, before any of the body is read. A request that declares none
// passes here and is held to the limit given to read_all.
std::optional<ApiError> too_large_error(const Request& request) {
  if (request.content_length && *request.content_length > kJsonBodyLimit) return too_large();
  return std::nullopt;
}

// Ignores case and parameters: "Application/Problem+JSON; charset=utf-8" is accepted through its
// "+json" ending. "text/json" is refused, and so is "application/+json", which has nothing before
// the plus.
bool is_json_content_type(std::string_view value) {
  if (!is_visible_header_text(value)) return false;
  std::string_view essence = value.substr(0, value.find(';'));
  while (!essence.empty() && (essence.front() == ' ' || essence.front() == '\t')) essence.remove_prefix(1);
  while (!essence.empty() && (essence.back() == ' ' || essence.back() == '\t')) essence.remove_suffix(1);
  const std::string lower = base::ascii_lower(essence);
  const auto slash = lower.find('/');
  if (slash == std::string::npos || lower.substr(0, slash) != "application") return false;
  // Cut from a view of `lower`, not from the string itself, whose substr would return a temporary
  // and leave this view dangling.
  const std::string_view subtype = std::string_view(lower).substr(slash + 1);
  if (subtype.find_first_of(" \t/") != std::string_view::npos) return false;
  return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

// The size is checked before the content type, so a request that fails both gets 413 rather than
// 415. Without a body the result is an empty string, not an error.
async::Task<std::expected<std::string, ApiError>> read_json_text(Request& request) {
  if (auto refused = too_large_error(request)) co_return std::unexpected(std::move(*refused));
  const std::string* type = request.headers.find("content-type");
  if (!type || !is_json_content_type(*type)) {
    co_return std::unexpected(
        api_error(415, "wrong_content_type", "Send JSON with the header Content-Type: application/json."));
  }
  if (!request.body) co_return std::string();
  auto read = request.body->read_all(request.body_limit == kNoBodyLimit ? kUnsetBodyLimit : request.body_limit);
  auto text = co_await std::move(read);
  if (!text) co_return std::unexpected(too_large());
  co_return std::move(*text);
}

std::expected<void, ApiError> decode_json_body(std::string_view text, const DecodeBody& decode) {
  const ApiError bad_json = api_error(400, "invalid", "The request isn't valid JSON.");
  // The whole text is parsed once just for its syntax, so malformed JSON gets the general message
  // and never a field's path. The text is then read a second time for the decoding itself.
  if (!json::parse_value(text)) return std::unexpected(bad_json);
  json::TextReader reader(text);
  PathCapture capture;
  PathReader top(reader, capture, "");
  json::Status s = decode(top);
  // Only a successful decode is checked for leftovers; otherwise the decoder's own error is kept.
  if (s) s = reader.end();
  if (s) return {};
  // Elements past a record's members are malformed JSON, not a misfit.
  if (s.error().message.starts_with("trailing characters")) return std::unexpected(bad_json);
  // Empty when the outermost value failed or nothing was marked, and the message then carries no
  // path. Otherwise it reads like "A field is missing or wrong: user.age: " and the reason.
  const std::string path = capture.path.value_or("");
  return std::unexpected(
      api_error(400, "invalid", "A field is missing or wrong: " + (path.empty() ? "" : path + ": ") + to_text(s.error())));
}

// Differs from read_json_text only in not looking at the content type.
async::Task<std::expected<std::string, ApiError>> read_optional_json_text(Request& request) {
  if (auto refused = too_large_error(request)) co_return std::unexpected(std::move(*refused));
  if (!request.body) co_return std::string();
  auto read = request.body->read_all(request.body_limit == kNoBodyLimit ? kUnsetBodyLimit : request.body_limit);
  auto text = co_await std::move(read);
  if (!text) co_return std::unexpected(too_large());
  co_return std::move(*text);
}

std::expected<void, ApiError> decode_optional_json_body(std::string_view text, const DecodeBody& decode) {
  // Must match the opening words of decode_json_body's message exactly, or they would be repeated
  // inside the parentheses below.
  constexpr std::string_view kMisfit = "A field is missing or wrong: ";
  std::string why;
  // Parsed here first because decode_json_body drops the parser's own message, which this form
  // passes on to the client.
  if (auto parsed = json::parse_value(text); !parsed) {
    why = parsed.error().message;
  } else {
    auto done = decode_json_body(text, decode);
    if (done) return {};
    why = std::move(done.error().message);
    if (why.starts_with(kMisfit)) why.erase(0, kMisfit.size());
  }
  return std::unexpected(api_error(400, "invalid", "The request isn't valid JSON (" + why + ")."));
}

}  // namespace corvalith::server
