// One mapped camera section, owned by one holder: letting go unmaps the view, then
// closes the handle. On Windows a section is a named file mapping of the paging
// file; here it is POSIX shared memory, made for this user alone (mode 0600), whose
// name is the section's last part and the user's id ("/CorvalithCamera.1000").
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace corvalith::camshare {

class CameraMemory {
 public:
  CameraMemory() = default;
  CameraMemory(CameraMemory&& o) noexcept { *this = std::move(o); }
  CameraMemory& operator=(CameraMemory&& o) noexcept;
  CameraMemory(const CameraMemory&) = delete;
  CameraMemory& operator=(const CameraMemory&) = delete;
  ~CameraMemory() { close(); }

  [[nodiscard]] std::uint8_t* view() const { return view_; }
  [[nodiscard]] std::size_t length() const { return length_; }
  [[nodiscard]] bool already_existed() const { return existed_; }
  [[nodiscard]] bool writable() const { return writable_; }
  void close();

 private:
  friend std::expected<CameraMemory, std::string> map_camera_memory(std::intptr_t, bool, bool);
  std::intptr_t handle_ = -1;  // a descriptor here, a HANDLE on Windows
  std::uint8_t* view_ = nullptr;
  std::size_t length_ = 0;
  bool existed_ = false;
  bool writable_ = false;
};

// Makes the named section, or opens it when it exists (keeping its own size and
// access), and maps all of it writable.
[[nodiscard]] std::expected<CameraMemory, std::string> create_camera_memory(const std::string& name,
                                                                            const char* security = nullptr);
// Opens an existing section and maps all of it; nothing when it isn't there or can't
// be mapped (the caller tries again later).
[[nodiscard]] std::optional<CameraMemory> open_camera_memory(const std::string& name, bool writable);
// Takes the handle over; a failure closes it.
[[nodiscard]] std::expected<CameraMemory, std::string> map_camera_memory(std::intptr_t handle, bool writable,
                                                                         bool existed);

// The POSIX name of a section: "/" + the part after the last backslash + "." + uid.
[[nodiscard]] std::string posix_section_name(const std::string& name);

}  // namespace corvalith::camshare

namespace corvalith::camshare {
// Here a section outlives its last holder: the camera's stop removes the name, so
// the next start makes it anew (readers still holding it see it stopped). Nothing
// on Windows, where the system removes it with its last handle.
void remove_camera_memory(const std::string& name);
}  // namespace corvalith::camshare
