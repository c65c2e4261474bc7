/*
 * Translates between AMF0 bytes and a tree of values. Decoding moves one cursor over the input,
 * with containers calling back into the value reader one level deeper, and the first error
 * abandons the whole result. Encoding visits the tree and appends to the caller's buffer,
 * recursing through the same containers. Both directions share the marker bytes, so a change to
 * one side's layout needs the same change on the other.
 */
#include "golive/rtmp/amf0.hpp"

#include <bit>
#include <cstring>

namespace corvalith::golive::amf0 {
namespace {

enum Marker : std::uint8_t {
  kNumber = 0x00,
  kBoolean = 0x01,
  kString = 0x02,
  kObject = 0x03,
  kNull = 0x05,
  kUndefined = 0x06,
  kReference = 0x07,
  kEcmaArray = 0x08,
  kObjectEnd = 0x09,
  kStrictArray = 0x0A,
  kDate = 0x0B,
  kLongString = 0x0C,
};

// A cursor over bytes it does not own, so they must outlive it. Each advance of at_ follows a
// need() check, which keeps at_ at or below the size; the subtraction in need() relies on that to
// avoid wrapping.
class Reader {
 public:
  explicit Reader(ByteView b) : b_(b) {}
  bool done() const { return at_ >= b_.size(); }

  std::expected<Value, DecodeError> value(std::size_t depth) {
    // Top-level values have depth 0, so depth 32 is still read and 33 is refused. This bounds the
    // recursion, and with it the stack that input can use up.
    if (depth > kMaxDepth) return fail("values nest too deep");
    if (!need(1)) return fail("a value is missing");
    switch (b_[at_++]) {
      case kNumber: {
        if (!need(8)) return fail("a number runs past the end");
        return Value{read_double()};
      }
      case kBoolean:
        if (!need(1)) return fail("a boolean runs past the end");
        return Value{b_[at_++] != 0};
      case kString: {
        auto s = short_text();
        if (!s) return std::unexpected(s.error());
        return Value{std::move(*s)};
      }
      case kLongString: {
        if (!need(4)) return fail("a text runs past the end");
        const std::size_t n = be32(b_, at_);
        at_ += 4;
        if (!need(n)) return fail("a text runs past the end");
        std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return Value{std::move(s)};
      }
      case kObject:
        return properties(depth, false);
      case kEcmaArray:
        if (!need(4)) return fail("an array runs past the end");
        at_ += 4;  // the count is a hint; the end marker closes the array
        return properties(depth, true);
      case kStrictArray: {
        if (!need(4)) return fail("an array runs past the end");
        const std::size_t n = be32(b_, at_);
        at_ += 4;
        // Every item takes at least its marker byte, so a count above the bytes left can't be met.
        // A count of 0xFFFFFFFF with nothing behind it fails here, before the loop starts.
        if (n > b_.size() - at_) return fail("an array is longer than its bytes");
        StrictArray a;
        for (std::size_t i = 0; i < n; ++i) {
          auto item = value(depth + 1);
          if (!item) return item;
          a.items.push_back(std::move(*item));
        }
        return Value{std::move(a)};
      }
      case kDate: {
        if (!need(10)) return fail("a date runs past the end");
        const double ms = read_double();
        // The two bytes after the milliseconds are the time zone, which is dropped; encode writes
        // zero in its place.
        at_ += 2;
        return Value{Date{ms}};
      }
      case kNull:
        return Value{nullptr};
      case kUndefined:
        return Value{Undefined{}};
      case kReference:
        if (!need(2)) return fail("a reference runs past the end");
        at_ += 2;
        // References are not resolved. The index is skipped to keep the cursor in step, and the
        // value reads, and would be written back, as undefined.
        return Value{Undefined{}};
      default:
        return fail("an unknown value type");
    }
  }

 private:
  static std::unexpected<DecodeError> fail(const char* what) { return std::unexpected(DecodeError{what}); }
  bool need(std::size_t n) const { return n <= b_.size() - at_; }

  // Callers check for the eight bytes first. The big-endian bits are reinterpreted, not converted:
  // 0x3FF0000000000000 becomes 1.0.
  double read_double() {
    const std::uint64_t bits = be64(b_, at_);
    at_ += 8;
    return std::bit_cast<double>(bits);
  }

  std::expected<std::string, DecodeError> short_text() {
    if (!need(2)) return fail("a text runs past the end");
    const std::size_t n = be16(b_, at_);
    at_ += 2;
    if (!need(n)) return fail("a text runs past the end");
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }

  std::expected<Value, DecodeError> properties(std::size_t depth, bool ecma) {
    Object o;
    o.ecma_array = ecma;
    for (;;) {
      // The end is an empty name followed by the end marker, so it must be tested before a name is
      // read. An empty name followed by another marker is an ordinary property.
      if (need(3) && b_[at_] == 0 && b_[at_ + 1] == 0 && b_[at_ + 2] == kObjectEnd) {
        at_ += 3;
        return Value{std::move(o)};
      }
      auto name = short_text();
      if (!name) return std::unexpected(name.error());
      auto v = value(depth + 1);
      if (!v) return v;
      o.properties.push_back({std::move(*name), std::move(*v)});
    }
  }

  ByteView b_;
  std::size_t at_ = 0;
};

void put_short_text(Bytes& out, std::string_view s) {
  // The length field has 16 bits, so a longer property name is cut to 65535 bytes. Text values
  // don't reach this cut, since encode gives longer ones the long form.
  const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
  put_u16(out, static_cast<std::uint32_t>(n));
  put_bytes(out, text_bytes(s.substr(0, n)));
}

void put_properties(Bytes& out, const Object& o) {
  for (const auto& p : o.properties) {
    put_short_text(out, p.name);
    encode(out, p.value);
  }
  put_u16(out, 0);
  put_u8(out, kObjectEnd);
}

}  // namespace

// These are defined here because the element types of both vectors are still incomplete where the
// header declares the structs.
bool Object::operator==(const Object& other) const = default;
bool StrictArray::operator==(const StrictArray& other) const = default;

// The pointer refers into the object and is good only while its property list lives and stays
// unchanged. A missing name gives null.
const Value* find(const Object& object, std::string_view name) {
  for (const auto& p : object.properties) {
    if (p.name == name) return &p.value;
  }
  return nullptr;
}

// Empty input is a valid, empty list. An error in a later value also discards the ones already
// read.
std::expected<std::vector<Value>, DecodeError> decode_all(ByteView bytes) {
  Reader r(bytes);
  std::vector<Value> out;
  while (!r.done()) {
    auto v = r.value(0);
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  return out;
}

void encode(Bytes& out, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          put_u8(out, kNull);
        } else if constexpr (std::is_same_v<T, Undefined>) {
          put_u8(out, kUndefined);
        } else if constexpr (std::is_same_v<T, double>) {
          put_u8(out, kNumber);
          put_u64(out, std::bit_cast<std::uint64_t>(v));
        } else if constexpr (std::is_same_v<T, bool>) {
          put_u8(out, kBoolean);
          put_u8(out, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // The short form holds up to 65535 bytes; 65536 is the first length to need the
          // four-byte one.
          if (v.size() > 0xFFFF) {
            put_u8(out, kLongString);
            put_u32(out, static_cast<std::uint32_t>(v.size()));
            put_bytes(out, text_bytes(v));
          } else {
            put_u8(out, kString);
            put_short_text(out, v);
          }
        } else if constexpr (std::is_same_v<T, Object>) {
          if (v.ecma_array) {
            put_u8(out, kEcmaArray);
            // The count precedes the properties, but the end marker is still written, because the
            // reader closes the array by it.
            put_u32(out, static_cast<std::uint32_t>(v.properties.size()));
          } else {
            put_u8(out, kObject);
          }
          put_properties(out, v);
        } else if constexpr (std::is_same_v<T, StrictArray>) {
          put_u8(out, kStrictArray);
          put_u32(out, static_cast<std::uint32_t>(v.items.size()));
          for (const auto& item : v.items) encode(out, item);
        } else {
          // Date is the one alternative left for this branch. A new type in the variant needs a
          // branch of its own above.
          put_u8(out, kDate);
          put_u64(out, std::bit_cast<std::uint64_t>(v.ms));
          put_u16(out, 0);
        }
      },
      value.v);
}

Value text(std::string s) { return Value{std::move(s)}; }
Value number(double d) { return Value{d}; }
Value object(std::vector<Property> properties) { return Value{Object{std::move(properties), false}}; }

}  // namespace corvalith::golive::amf0
