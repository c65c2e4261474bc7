/*
 * Checks the AMF0 code by writing values and reading them back, then by feeding it input that is
 * cut short, too deep or malformed.
 */
#include "golive/rtmp/amf0.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive::amf0 {
namespace {

TEST(Amf0, EveryKindOfValueReadsBackAsWritten) {
  Object ecma{{{"duration", number(0)}, {"encoder", text("obs")}}, true};
  // The 70000-byte text exceeds 65535, so it exercises the long form beside the short one.
  const std::vector<Value> values{
      text("connect"), number(1),
      object({{"app", text("live")}, {"nested", object({{"deep", Value{true}}})}}),
      Value{nullptr}, Value{Undefined{}}, Value{std::move(ecma)},
      Value{StrictArray{{number(1), text("two")}}}, Value{Date{1.5e12}}, text(std::string(70000, 'x')),
  };
  Bytes bytes;
  for (const auto& v : values) encode(bytes, v);
  const auto back = decode_all(bytes);
  ASSERT_TRUE(back) << back.error().what;
  EXPECT_EQ(*back, values);
}

TEST(Amf0, ShortOrNestedTooDeepInputIsRefused) {
  Bytes bytes;
  encode(bytes, object({{"app", text("live")}}));
  // Starts at 1, since zero bytes decode to an empty list.
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    EXPECT_FALSE(decode_all(ByteView(bytes).first(n))) << n;
  }
  Bytes deep;
  // Writes 34 one-item arrays at depths 0 to 33; the last is one past the limit of 32.
  for (std::size_t i = 0; i <= kMaxDepth + 1; ++i) put_u8(deep, 0x0A), put_u32(deep, 1);
  put_u8(deep, 0x05);
  EXPECT_FALSE(decode_all(deep));
  EXPECT_FALSE(decode_all(Bytes{0x0A, 0xFF, 0xFF, 0xFF, 0xFF})) << "an array longer than its bytes";
  EXPECT_FALSE(decode_all(Bytes{0x11})) << "an unknown type";
}

}  // namespace
}  // namespace corvalith::golive::amf0
