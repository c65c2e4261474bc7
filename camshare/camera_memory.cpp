/*
 * Creates, opens, maps and releases the shared section, with a Windows and a POSIX variant chosen
 * at compile time. create_camera_memory and open_camera_memory obtain a handle or descriptor and
 * pass it to map_camera_memory, which maps kSectionSize bytes and returns the owning CameraMemory.
 * Creation reports a failure as text, while opening turns it into an empty optional. No header
 * field is touched here, so a newly made section holds zeros until a writer prepares it.
 */
#include "camshare/camera_memory.hpp"

#include "camshare/camera_layout.hpp"

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvalith::camshare {

// The mapping held so far is released first. The source is left with handle -1 and no view, so its
// destructor's close() does nothing and the section isn't unmapped twice. The move constructor
// relies on this as well: it starts from the default members and then assigns.
CameraMemory& CameraMemory::operator=(CameraMemory&& o) noexcept {
  if (this != &o) {
    close();
    handle_ = o.handle_;
    view_ = o.view_;
    length_ = o.length_;
    existed_ = o.existed_;
    writable_ = o.writable_;
    o.handle_ = -1;
    o.view_ = nullptr;
    o.length_ = 0;
  }
  return *this;
}

// The prefix before the backslash is a Windows namespace and has no POSIX meaning, and a portable
// shared memory name has a slash only at its start. For user 1000, "Global\CorvalithCameraMF"
// becomes "/CorvalithCameraMF.1000"; the id keeps two users' sections apart. A name without a
// backslash is used whole.
std::string posix_section_name(const std::string& name) {
  const auto slash = name.find_last_of('\\');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
#ifdef _WIN32
  return "/" + last;
#else
  return "/" + last + "." + std::to_string(::geteuid());
#endif
}

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& s) {
  // UTF-16 never needs more units than UTF-8 has bytes, so the input size plus a terminator is
  // enough.
  std::wstring out(s.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()));
  // The -1 length makes the count include the terminator: "abc" gives n = 4 and a string of 3. A
  // failed conversion gives 0 and an empty string.
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

// Windows' message for the code and the code in hexadecimal.
std::string error_text(DWORD code) {
  char hex[16];
  wsprintfA(hex, "0x%08X", static_cast<unsigned>(code));
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (n > 0 && message != nullptr) {
    // The first call only measures the UTF-8 length, and the second fills the string resized to
    // it.
    const int len = WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    text.resize(len > 0 ? len : 0);
    WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(n), text.data(), len, nullptr, nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  }
  // FormatMessageW allocated this buffer, so it has to go back through LocalFree.
  if (message != nullptr) LocalFree(message);
  return text.empty() ? std::string(hex) : text + " (" + hex + ")";
}

}  // namespace

// Resetting the members makes a second call harmless, which matters because the destructor calls
// this after any explicit close.
void CameraMemory::close() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  view_ = nullptr;
  handle_ = -1;
  length_ = 0;
}

std::expected<CameraMemory, std::string> map_camera_memory(std::intptr_t handle, bool writable, bool existed) {
  void* view = MapViewOfFile(reinterpret_cast<HANDLE>(handle), writable ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0,
                             kSectionSize);
  if (view == nullptr) {
    // The code is fetched before CloseHandle, which may overwrite the thread's last error.
    const DWORD code = GetLastError();
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return std::unexpected("the camera's memory couldn't be mapped (WIN32_ERROR(" + std::to_string(code) + "))");
  }
  CameraMemory m;
  m.handle_ = handle;
  m.view_ = static_cast<std::uint8_t*>(view);
  m.length_ = kSectionSize;
  m.existed_ = existed;
  m.writable_ = writable;
  return m;
}

std::expected<CameraMemory, std::string> create_camera_memory(const std::string& name, const char* security) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (security != nullptr &&
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(wide(security).c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return std::unexpected("the camera's memory access couldn't be set (" + error_text(GetLastError()) + ")");
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  // INVALID_HANDLE_VALUE asks for memory backed by the paging file. The size fits in the low 32
  // bits, so the high half is 0.
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, descriptor != nullptr ? &attributes : nullptr, PAGE_READWRITE,
                                0, static_cast<DWORD>(kSectionSize), wide(name).c_str());
  // Read at once, before LocalFree can change it. On success it still matters:
  // ERROR_ALREADY_EXISTS is the only sign that the handle refers to an existing section.
  const DWORD code = GetLastError();
  if (descriptor != nullptr) LocalFree(descriptor);
  if (h == nullptr) return std::unexpected("the camera's memory couldn't be made (" + error_text(code) + ")");
  return map_camera_memory(reinterpret_cast<std::intptr_t>(h), true, code == ERROR_ALREADY_EXISTS);
}

std::optional<CameraMemory> open_camera_memory(const std::string& name, bool writable) {
  HANDLE h = OpenFileMappingW(writable ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, FALSE, wide(name).c_str());
  if (h == nullptr) return std::nullopt;
  auto m = map_camera_memory(reinterpret_cast<std::intptr_t>(h), writable, true);
  if (!m) return std::nullopt;
  return std::move(*m);
}

void remove_camera_memory(const std::string&) {}

#else

namespace {

std::string errno_text(int code) { return std::string(std::strerror(code)) + " (errno " + std::to_string(code) + ")"; }

}  // namespace

void CameraMemory::close() {
  if (view_ != nullptr) ::munmap(view_, length_);
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  view_ = nullptr;
  handle_ = -1;
  length_ = 0;
}

std::expected<CameraMemory, std::string> map_camera_memory(std::intptr_t handle, bool writable, bool existed) {
  const int fd = static_cast<int>(handle);
  struct stat st {};
  // Mapping past the end of a shorter object can succeed, but touching those pages would raise
  // SIGBUS, so the size is checked first.
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < kSectionSize) {
    const int code = errno == 0 ? EINVAL : errno;
    ::close(fd);
    return std::unexpected("the camera's memory couldn't be mapped (" + errno_text(code) + ")");
  }
  void* view = ::mmap(nullptr, kSectionSize, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  // mmap reports failure with MAP_FAILED, not with a null pointer.
  if (view == MAP_FAILED) {
    const int code = errno;
    ::close(fd);
    return std::unexpected("the camera's memory couldn't be mapped (" + errno_text(code) + ")");
  }
  CameraMemory m;
  m.handle_ = fd;
  m.view_ = static_cast<std::uint8_t*>(view);
  m.length_ = kSectionSize;
  m.existed_ = existed;
  m.writable_ = writable;
  return m;
}

std::expected<CameraMemory, std::string> create_camera_memory(const std::string& name, const char*) {
  const auto posix = posix_section_name(name);
  bool existed = false;
  // O_EXCL tells making from finding: the call succeeds only for a new name, and EEXIST leads to
  // the plain open below, which sets `existed`.
  int fd = ::shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    existed = true;
    fd = ::shm_open(posix.c_str(), O_RDWR | O_CLOEXEC, 0);
  }
  if (fd < 0) return std::unexpected("the camera's memory couldn't be made (" + errno_text(errno) + ")");
  struct stat st {};
  // A section someone else made, or one others may open, is never written into.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return std::unexpected("the camera's memory couldn't be made (" + posix +
                           " belongs to another user or is open to others)");
  }
  // A new object has size 0, and ftruncate extends it with zero bytes. An existing one is
  // lengthened when too short but not cut down, because other processes may have the rest mapped.
  if (static_cast<std::size_t>(st.st_size) < kSectionSize && ::ftruncate(fd, kSectionSize) != 0) {
    const int code = errno;
    ::close(fd);
    return std::unexpected("the camera's memory couldn't be made (" + errno_text(code) + ")");
  }
  return map_camera_memory(fd, true, existed);
}

std::optional<CameraMemory> open_camera_memory(const std::string& name, bool writable) {
  const int fd = ::shm_open(posix_section_name(name).c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  auto m = map_camera_memory(fd, writable, true);
  if (!m) return std::nullopt;
  return std::move(*m);
}

// Only the name goes away; mappings already made stay valid. The result is ignored, so a name that
// doesn't exist is no error.
void remove_camera_memory(const std::string& name) { (void)::shm_unlink(posix_section_name(name).c_str()); }

#endif

}  // namespace corvalith::camshare
