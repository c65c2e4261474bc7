// Reading the members of a JSON answer another part of the program gives (the
// Studio's documents, the engine's views): a missing member, or one of another
// kind, reads as absent, so a reader never fails on a shape it doesn't expect.
// And writing the members of a long list's rows quickly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::json {

// The member of an object, of any kind; none when `v` is not an object.
[[nodiscard]] const Value* member(const Value& v, std::string_view name);
// The member when it is itself an object.
[[nodiscard]] const Value* object_member(const Value& v, std::string_view name);
// A non-negative whole number.
[[nodiscard]] std::optional<std::uint64_t> unsigned_whole(const Value* v);
// A member of `object` (which may be none) as a count, a number or a switch: 0, 0 or false otherwise.
[[nodiscard]] std::uint64_t count_of(const Value* object, std::string_view name);
[[nodiscard]] double number_of(const Value* object, std::string_view name);
[[nodiscard]] bool flag_of(const Value* object, std::string_view name);

// Sets a member of `object` (made an object when null), placed after the last
// one: a row written member by member in key order is built without a search or
// the pairs a braced list makes and takes apart, most of a long list's cost.
// Out of order it is still right, only slower.
void put_member(Value& object, std::string_view name, Value value);

}  // namespace corvalith::json
