/*
 * Checked access to the members of a JSON answer. The typed readers first go through member() and
 * pass its failure on, then test the type before converting, so a wrong answer comes back as a
 * ClientFailure that names the member.
 */
#include "obs/control/answer_fields.hpp"

#include <fmt/format.h>

namespace corvalith::obs {

namespace {
ClientFailure bad(const char* name, const char* what) {
  return ClientFailure::unreadable(fmt::format("the response message could not be deserialized: {} {}", name, what));
}
}  // namespace

// The pointer leads into data, so data must outlive it and stay unchanged. A member that is
// present but null is found here, and the typed readers then refuse it.
Field<const json::Value*> member(const json::Value& data, const char* name) {
  if (!data.is_object()) return std::unexpected(bad(name, "is missing"));
  auto it = data.find(name);
  if (it == data.end()) return std::unexpected(bad(name, "is missing"));
  return &*it;
}

Field<std::string> text_field(const json::Value& data, const char* name) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  if (!(*m)->is_string()) return std::unexpected(bad(name, "isn't text"));
  return (*m)->get<std::string>();
}

Field<bool> bool_field(const json::Value& data, const char* name) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  if (!(*m)->is_boolean()) return std::unexpected(bad(name, "isn't true or false"));
  return (*m)->get<bool>();
}

Field<std::int64_t> int_field(const json::Value& data, const char* name) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  const auto& v = **m;
  // An unsigned value is compared with INT64_MAX before the cast, so 9223372036854775808 is
  // refused and doesn't turn negative.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(v.get<std::uint64_t>());
  }
  // is_number_integer also holds for unsigned values, so the second test keeps one that was too
  // large above from being read here after all.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  return std::unexpected(bad(name, "isn't a whole number"));
}

// max itself is accepted. A negative number, a fraction or text fails the first test and gets the
// same "is out of range" text.
Field<std::uint64_t> unsigned_field(const json::Value& data, const char* name, std::uint64_t max) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  const auto& v = **m;
  if (!v.is_number_unsigned() || v.get<std::uint64_t>() > max) return std::unexpected(bad(name, "is out of range"));
  return v.get<std::uint64_t>();
}

Field<double> number_field(const json::Value& data, const char* name) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  if (!(*m)->is_number()) return std::unexpected(bad(name, "isn't a number"));
  return (*m)->get<double>();
}

// Returns the pointer from member(), so the list is not copied and lives only as long as data.
Field<const json::Value*> array_field(const json::Value& data, const char* name) {
  auto m = member(data, name);
  if (!m) return std::unexpected(m.error());
  if (!(*m)->is_array()) return std::unexpected(bad(name, "isn't a list"));
  return *m;
}

}  // namespace corvalith::obs
