/*
 * Builds, as plain values, what registering the camera puts in the registry, and how copies of its
 * library are named and recognised. Both COM classes share the three entries of
 * class_registry_entries; the DirectShow list adds an Instance key and the binary record from
 * filter_data, while the Media Foundation list uses the three as they are. The key-list functions
 * rebuild the same paths from the same class ids, so a path changed on one side has to change on
 * the other. Nothing is kept between calls.
 */
#include "wincam/registry_entries.hpp"

#include <cstdio>

#include "wincam/camera_formats.hpp"

namespace corvalith::wincam {

namespace {

// Least significant byte first, whatever the machine's own order. The vector must already reach at
// + 4: nothing here grows or checks it.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The first three fields go out little-endian and data4 byte by byte, so a data1 of 0x3231564E
// becomes 4E 56 31 32.
void put_guid(std::vector<std::uint8_t>& out, std::size_t at, const Guid& g) {
  put_u32(out, at, g.data1);
  out[at + 4] = static_cast<std::uint8_t>(g.data2);
  out[at + 5] = static_cast<std::uint8_t>(g.data2 >> 8);
  out[at + 6] = static_cast<std::uint8_t>(g.data3);
  out[at + 7] = static_cast<std::uint8_t>(g.data3 >> 8);
  for (int i = 0; i < 8; ++i) out[at + 8 + i] = g.data4[i];
}
std::uint32_t tag(char a, char b, char c, char d) {
  const char code[5] = {a, b, c, d, 0};
  return fourcc_of(code);
}

}  // namespace

std::vector<RegistryEntry> class_registry_entries(const Guid& class_id, const std::string& library) {
  const std::string key = "CLSID\\" + registry_form(class_id);
  return {
      {key, std::nullopt, std::string(kCameraName)},
      {key + "\\InprocServer32", std::nullopt, library},
      {key + "\\InprocServer32", "ThreadingModel", std::string("Both")},
  };
}

std::string directshow_instance_key() {
  return "CLSID\\" + registry_form(kVideoInputDeviceCategory) + "\\Instance\\" + registry_form(CLSID_CameraFilter);
}

std::vector<RegistryEntry> directshow_registry_entries(const std::string& library) {
  auto entries = class_registry_entries(CLSID_CameraFilter, library);
  const Guid subtypes[] = {fourcc_subtype(fourcc_of("NV12")), fourcc_subtype(fourcc_of("YUY2")),
                           fourcc_subtype(fourcc_of("I420"))};
  const std::string instance = directshow_instance_key();
  entries.push_back({instance, "CLSID", registry_form(CLSID_CameraFilter)});
  entries.push_back({instance, "FriendlyName", std::string(kCameraName)});
  entries.push_back({instance, "FilterData", filter_data(subtypes)});
  return entries;
}

std::vector<RegistryEntry> media_foundation_registry_entries(const std::string& copy) {
  return class_registry_entries(CLSID_CameraActivate, copy);
}

// The Instance key lies below the category's class, not the filter's, so it needs its own place
// here; InprocServer32 is below the filter's key and needs none.
std::vector<std::string> user_registration_keys() {
  return {directshow_instance_key(), "CLSID\\" + registry_form(CLSID_CameraFilter)};
}

std::vector<std::string> machine_registration_keys() { return {"CLSID\\" + registry_form(CLSID_CameraActivate)}; }

// For n subtypes: a 44-byte head, n records of 16 bytes, then the GUID table at 44 + 16n. Three
// distinct subtypes put the table at 92 with five GUIDs, 172 bytes in all. Fields not written
// below stay zero.
std::vector<std::uint8_t> filter_data(std::span<const Guid> subtypes) {
  // Every GUID once, in the order of first use.
  std::vector<Guid> table = {kPinCategoryCapture, kMediaTypeVideo};
  // Gives an index, not a byte offset, and appends a GUID it hasn't met. Every subtype must pass
  // through it before table.size() sizes the output.
  const auto offset_in_table = [&table](const Guid& g) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i] == g) return i;
    }
    table.push_back(g);
    return table.size() - 1;
  };
  std::vector<std::size_t> subtype_slots;
  for (const auto& s : subtypes) subtype_slots.push_back(offset_in_table(s));

  const auto n = static_cast<std::uint32_t>(subtypes.size());
  const std::uint32_t table_at = 44 + 16 * n;
  std::vector<std::uint8_t> out(table_at + 16 * table.size(), 0);
  put_u32(out, 0, 2);         // version
  put_u32(out, 4, 0x200000);  // MERIT_DO_NOT_USE
  put_u32(out, 8, 1);         // one pin
  put_u32(out, 16, tag('0', 'p', 'i', '3'));
  put_u32(out, 20, 8);  // REG_PINFLAG_B_OUTPUT
  put_u32(out, 24, 1);
  put_u32(out, 28, n);
  put_u32(out, 32, 0);
  put_u32(out, 36, 1);
  put_u32(out, 40, table_at);  // the pin's category: the first GUID of the table
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::size_t at = 44 + 16 * k;
    put_u32(out, at, tag(static_cast<char>('0' + k), 't', 'y', '3'));
    put_u32(out, at + 8, table_at + 16);  // MEDIATYPE_Video
    // Slot 2 of a table at 92 gives 92 + 32 = 124.
    put_u32(out, at + 12, static_cast<std::uint32_t>(table_at + 16 * subtype_slots[k]));
  }
  for (std::size_t i = 0; i < table.size(); ++i) put_guid(out, table_at + 16 * i, table[i]);
  return out;
}

bool is_user_command(std::u16string_view command) {
  constexpr std::u16string_view kUser = u"user";
  if (command.size() != kUser.size()) return false;
  // The equal lengths checked above keep command[i] in range; only A to Z are folded.
  for (std::size_t i = 0; i < kUser.size(); ++i) {
    const char16_t c = command[i] >= u'A' && command[i] <= u'Z' ? command[i] - u'A' + u'a' : command[i];
    if (c != kUser[i]) return false;
  }
  return true;
}

// XOR comes before the multiplication, which wraps modulo 2^64. Empty input returns the starting
// value.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto b : bytes) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string camera_copy_name(std::uint64_t hash, unsigned attempt) {
  // Sixteen zero-padded digits and the terminator, so every hash takes the same width in the name.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string name = std::string("corvalith_camera-") + kLibraryVersion + "-" + hex;
  if (attempt > 0) name += "-" + std::to_string(attempt);
  return name + ".dll";
}

// The text after the last dot decides: "a.dll.txt" fails, and so does "dll", which has no dot.
bool is_camera_copy(std::string_view file_name) {
  const auto dot = file_name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const auto ext = file_name.substr(dot + 1);
  if (ext.size() != 3) return false;
  const char want[] = "dll";
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = ext[i] >= 'A' && ext[i] <= 'Z' ? static_cast<char>(ext[i] - 'A' + 'a') : ext[i];
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace corvalith::wincam
