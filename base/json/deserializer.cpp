/*
 * Fits numbers already read from JSON into integer members of a given width, and supplies the
 * refusals a visitor falls back on. The two integer conversions branch on the kind of the Number
 * and then check its range: an integer out of range is an invalid value, a double an invalid type,
 * and `out` is written only on success. Each default visit method ends in wrong_type, so a visitor
 * overrides just the shapes it accepts.
 */
#include "base/json/deserializer.hpp"

#include <limits>

namespace corvalith::json {

std::string_view width_name(IntWidth w) {
  switch (w) {
    case IntWidth::U8: return "u8";
    case IntWidth::U16: return "u16";
    case IntWidth::U32: return "u32";
    case IntWidth::U64: return "u64";
    case IntWidth::I8: return "i8";
    case IntWidth::I16: return "i16";
    case IntWidth::I32: return "i32";
    case IntWidth::I64: return "i64";
  }
  return "integer";
}

namespace {

// A signed width falls into the default and gets the 64-bit limit, so the answer is meaningful for
// unsigned widths only.
std::uint64_t unsigned_max(IntWidth w) {
  switch (w) {
    case IntWidth::U8: return 0xFF;
    case IntWidth::U16: return 0xFFFF;
    case IntWidth::U32: return 0xFFFFFFFF;
    default: return std::numeric_limits<std::uint64_t>::max();
  }
}

std::int64_t signed_max(IntWidth w) {
  switch (w) {
    case IntWidth::I8: return 127;
    case IntWidth::I16: return 32767;
    case IntWidth::I32: return 2147483647;
    default: return std::numeric_limits<std::int64_t>::max();
  }
}

// Negating the maximum before subtracting stays in range at 64 bits too; for I8 it gives -127 - 1
// = -128.
std::int64_t signed_min(IntWidth w) { return -signed_max(w) - 1; }

}  // namespace

Unexpected Number::unexpected() const {
  switch (kind) {
    case Kind::U64: return Unexpected::unsigned_int(u);
    case Kind::I64: return Unexpected::signed_int(i);
    case Kind::F64: return Unexpected::floating(f);
  }
  return {};
}

Status number_to_unsigned(const Number& n, IntWidth w, std::uint64_t& out) {
  const auto name = width_name(w);
  switch (n.kind) {
    case Number::Kind::U64:
      if (n.u > unsigned_max(w)) return std::unexpected(invalid_value(n.unexpected(), name));
      out = n.u;
      return {};
    case Number::Kind::I64:
      // The sign is tested before the cast, which would turn -1 into the largest 64-bit value and
      // let it pass as a U64.
      if (n.i < 0 || static_cast<std::uint64_t>(n.i) > unsigned_max(w))
        return std::unexpected(invalid_value(n.unexpected(), name));
      out = static_cast<std::uint64_t>(n.i);
      return {};
    case Number::Kind::F64: break;
  }
  // A double is refused even when it is whole: 5.0 does not fit an integer member.
  return std::unexpected(invalid_type(n.unexpected(), name));
}

Status number_to_signed(const Number& n, IntWidth w, std::int64_t& out) {
  const auto name = width_name(w);
  switch (n.kind) {
    case Number::Kind::U64:
      // The limit is cast rather than n.u, because a large n.u would turn negative as a signed
      // number. For I8, 127 passes and 128 does not.
      if (n.u > static_cast<std::uint64_t>(signed_max(w))) return std::unexpected(invalid_value(n.unexpected(), name));
      out = static_cast<std::int64_t>(n.u);
      return {};
    case Number::Kind::I64:
      if (n.i < signed_min(w) || n.i > signed_max(w)) return std::unexpected(invalid_value(n.unexpected(), name));
      out = n.i;
      return {};
    case Number::Kind::F64: break;
  }
  return std::unexpected(invalid_type(n.unexpected(), name));
}

// Integers beyond 2^53 may lose their low digits here.
double number_to_float(const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64: return static_cast<double>(n.u);
    case Number::Kind::I64: return static_cast<double>(n.i);
    case Number::Kind::F64: return n.f;
  }
  return 0;
}

Error Visitor::wrong_type(const Unexpected& u) const {
  std::string exp;
  expecting(exp);
  return invalid_type(u, exp);
}

Status Visitor::visit_map(MapAccess&) { return std::unexpected(wrong_type(Unexpected::map())); }
Status Visitor::visit_seq(SeqAccess&) { return std::unexpected(wrong_type(Unexpected::seq())); }
Status Visitor::visit_null() { return std::unexpected(wrong_type(Unexpected::null())); }
Status Visitor::visit_bool(bool v) { return std::unexpected(wrong_type(Unexpected::boolean(v))); }
Status Visitor::visit_u64(std::uint64_t v) { return std::unexpected(wrong_type(Unexpected::unsigned_int(v))); }
Status Visitor::visit_i64(std::int64_t v) { return std::unexpected(wrong_type(Unexpected::signed_int(v))); }
Status Visitor::visit_f64(double v) { return std::unexpected(wrong_type(Unexpected::floating(v))); }
Status Visitor::visit_str(std::string_view v) { return std::unexpected(wrong_type(Unexpected::str(v))); }

}  // namespace corvalith::json
