/*
 * Pins down the registration data value by value: key paths and their order, the bytes of the
 * filter record, the accepted install command and the names of library copies. Expected offsets
 * and GUID texts are mostly written out as literals rather than computed by the code under test,
 * so a change of layout shows up here. No test touches the registry or a file, and they share no
 * state.
 */
#include "wincam/registry_entries.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "wincam/camera_formats.hpp"

namespace corvalith::wincam {
namespace {

// Copying the bytes avoids an unaligned read. The caller must keep at + 4 within the vector, which
// the size assertions see to for the first record.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);  // the record is little-endian, as this machine
  return v;
}

TEST(RegistryEntries, GuidsInRegistryForm) {
  EXPECT_EQ(registry_form(kVideoInputDeviceCategory), "{860BB310-5D01-11D0-BD3B-00A0C911CE86}");
  // The characters N, V, 1, 2 are 4E 56 31 32 in memory; read as a little-endian number they give
  // the leading 3231564E.
  EXPECT_EQ(registry_form(fourcc_subtype(fourcc_of("NV12"))), "{3231564E-0000-0010-8000-00AA00389B71}");
  EXPECT_NE(CLSID_CameraFilter, CLSID_CameraActivate);
}

TEST(RegistryEntries, DirectShowEntriesInOrder) {
  const std::string filter = "CLSID\\" + registry_form(CLSID_CameraFilter);
  const std::string instance =
      "CLSID\\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Instance\\" + registry_form(CLSID_CameraFilter);
  const auto entries = directshow_registry_entries("C:\\lib\\corvalith_camera.dll");
  // Fatal on a mismatch, because the lines below index up to entries[5].
  ASSERT_EQ(entries.size(), 6U);
  const RegistryEntry want[] = {
      {filter, std::nullopt, std::string("Corvalith Camera")},
      {filter + "\\InprocServer32", std::nullopt, std::string("C:\\lib\\corvalith_camera.dll")},
      {filter + "\\InprocServer32", "ThreadingModel", std::string("Both")},
      {instance, "CLSID", registry_form(CLSID_CameraFilter)},
      {instance, "FriendlyName", std::string("Corvalith Camera")},
  };
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i], want[i]) << i;
  EXPECT_EQ(entries[5].key_path, instance);
  EXPECT_EQ(entries[5].value_name, "FilterData");
  EXPECT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(entries[5].data));

  EXPECT_EQ(user_registration_keys(), (std::vector<std::string>{instance, filter}));
  EXPECT_EQ(machine_registration_keys(), (std::vector<std::string>{"CLSID\\" + registry_form(CLSID_CameraActivate)}));
  const auto machine = media_foundation_registry_entries("C:\\copy.dll");
  ASSERT_EQ(machine.size(), 3U);
  EXPECT_EQ(machine[0].key_path, "CLSID\\" + registry_form(CLSID_CameraActivate));
  EXPECT_EQ(machine[1].data, (std::variant<std::string, std::vector<std::uint8_t>>(std::string("C:\\copy.dll"))));
}

TEST(RegistryEntries, FilterDataForTheThreeSubtypes) {
  const Guid subtypes[] = {fourcc_subtype(fourcc_of_kind(PixelKind::Nv12)),
                           fourcc_subtype(fourcc_of_kind(PixelKind::Yuy2)),
                           fourcc_subtype(fourcc_of_kind(PixelKind::I420))};
  const auto data = filter_data(subtypes);
  ASSERT_EQ(data.size(), 172U);
  // The eleven fields at offsets 0 to 40. The last one, 92, is where the GUID table starts: 44 + 3
  // × 16.
  const std::uint32_t head[] = {2, 0x200000, 1, 0, fourcc_of("0pi3"), 8, 1, 3, 0, 1, 92};
  for (std::size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(u32_at(data, 4 * i), head[i]) << "field " << i;
  const std::uint32_t tags[] = {fourcc_of("0ty3"), fourcc_of("1ty3"), fourcc_of("2ty3")};
  for (std::uint32_t k = 0; k < 3; ++k) {
    const std::size_t at = 44 + 16 * k;
    EXPECT_EQ(u32_at(data, at), tags[k]) << k;
    EXPECT_EQ(u32_at(data, at + 4), 0U);
    EXPECT_EQ(u32_at(data, at + 8), 108U) << k;  // MEDIATYPE_Video
    // The subtypes follow the two fixed GUIDs, so the first is at 92 + 32 = 124 and the others 16
    // bytes apart.
    EXPECT_EQ(u32_at(data, at + 12), 124U + 16 * k) << k;
  }
  // The GUID table: capture category, video, then the subtypes, in memory layout.
  const std::uint8_t capture[16] = {0x81, 0x42, 0x6c, 0xfb, 0x53, 0x03, 0xd1, 0x11,
                                    0x90, 0x5f, 0x00, 0x00, 0xc0, 0xcc, 0x16, 0xba};
  EXPECT_EQ(std::memcmp(data.data() + 92, capture, 16), 0);
  EXPECT_EQ(u32_at(data, 108), 0x73646976U);  // 'vids'
  EXPECT_EQ(u32_at(data, 124), fourcc_of("NV12"));
  EXPECT_EQ(u32_at(data, 140), fourcc_of("YUY2"));
  EXPECT_EQ(u32_at(data, 156), fourcc_of("I420"));

  // A repeated subtype reuses its first place in the table.
  const Guid twice[] = {subtypes[0], subtypes[0]};
  const auto shared = filter_data(twice);
  // Two records still take 32 bytes, but the table holds three GUIDs, not four: 48 bytes.
  EXPECT_EQ(shared.size(), 44U + 32 + 48);
  // The subtype offset is 12 bytes into each record: 44 + 12 and 60 + 12.
  EXPECT_EQ(u32_at(shared, 56), u32_at(shared, 72));
}

TEST(RegistryEntries, OnlyTheUserCommandInAnyCase) {
  const std::u16string_view accepted[] = {u"user", u"USER", u"User", u"uSeR"};
  for (const auto yes : accepted) EXPECT_TRUE(is_user_command(yes));
  // A lone surrogate in a text of four units passes the length test and has to be refused by the
  // character comparison.
  const std::u16string_view surrogate(u"us\xd800r", 4);
  const std::u16string_view refused[] = {u"", u"user ", u" user", u"users", u"usr", surrogate};
  for (const auto no : refused) {
    EXPECT_FALSE(is_user_command(no)) << no.size();
  }
}

TEST(RegistryEntries, CopyNamesCarryTheHashAndTheAttempt) {
  // The array only supplies a valid pointer; the span over it has length zero, so the hash must be
  // its starting value.
  const std::uint8_t nothing[] = {0};
  EXPECT_EQ(fnv1a64(std::span<const std::uint8_t>(nothing, 0)), 0xcbf29ce484222325ULL);
  const std::uint8_t a[] = {'a'};
  EXPECT_EQ(fnv1a64(a), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(camera_copy_name(0x0123456789abcdefULL, 0), "corvalith_camera-4.1.1-0123456789abcdef.dll");
  // A small hash keeps its leading zeros, and the attempt is added only when it isn't zero.
  EXPECT_EQ(camera_copy_name(0x1ULL, 2), "corvalith_camera-4.1.1-0000000000000001-2.dll");
  EXPECT_EQ(camera_copy_name(0x1ULL, 99), "corvalith_camera-4.1.1-0000000000000001-99.dll");
  for (const char* yes : {"a.dll", "old.DLL", "x.Dll"}) EXPECT_TRUE(is_camera_copy(yes)) << yes;
  for (const char* no : {"dll", "a.dlls", "a.dl", "a.dll.txt", "a"}) EXPECT_FALSE(is_camera_copy(no)) << no;
}

}  // namespace
}  // namespace corvalith::wincam
