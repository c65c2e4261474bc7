#include "wincam/windows/registration.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>

namespace corvalith::wincam {

namespace {

#ifdef _WIN64
constexpr REGSAM kBuildView = KEY_WOW64_64KEY;
#else
constexpr REGSAM kBuildView = KEY_WOW64_32KEY;
#endif

std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Unpaired surrogates become U+FFFD.
std::string text_of(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string error_text(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = n > 0 && message != nullptr ? text_of(std::wstring(message, n)) : std::string();
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  return text.empty() ? std::string("error ") + hex : text + ", " + hex;
}

std::string path_text(const std::filesystem::path& p) { return text_of(p.native()); }

std::expected<std::vector<std::uint8_t>, DWORD> read_whole_file(const std::filesystem::path& p) {
  HANDLE f = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::unexpected(GetLastError());
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  DWORD got = 0;
  DWORD failure = 0;
  while (true) {
    if (!ReadFile(f, chunk, sizeof chunk, &got, nullptr)) {
      failure = GetLastError();
      break;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  CloseHandle(f);
  if (failure != 0) return std::unexpected(failure);
  return bytes;
}

DWORD write_whole_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return GetLastError();
  std::size_t at = 0;
  DWORD failure = 0;
  while (at < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
    DWORD put = 0;
    if (!WriteFile(f, bytes.data() + at, want, &put, nullptr)) {
      failure = GetLastError();
      break;
    }
    at += put;
  }
  if (!CloseHandle(f) && failure == 0) failure = GetLastError();
  return failure;
}

bool file_exists(const std::filesystem::path& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::expected<void, std::string> write_camera_registry_entries(HKEY root, REGSAM view,
                                                               const std::vector<RegistryEntry>& entries) {
  for (const auto& e : entries) {
    HKEY key = nullptr;
    const std::wstring path = L"Software\\Classes\\" + wide(e.key_path);
    LSTATUS s = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view, nullptr,
                                &key, nullptr);
    if (s != ERROR_SUCCESS) {
      return std::unexpected("the camera's registry key " + e.key_path + " couldn't be written (" + error_text(s) +
                             ")");
    }
    const std::wstring name = e.value_name ? wide(*e.value_name) : std::wstring();
    if (const auto* text = std::get_if<std::string>(&e.data)) {
      const std::wstring value = wide(*text);
      s = RegSetValueExW(key, e.value_name ? name.c_str() : nullptr, 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
      const auto& bytes = std::get<std::vector<std::uint8_t>>(e.data);
      s = RegSetValueExW(key, e.value_name ? name.c_str() : nullptr, 0, REG_BINARY, bytes.data(),
                         static_cast<DWORD>(bytes.size()));
    }
    RegCloseKey(key);
    if (s != ERROR_SUCCESS) {
      return std::unexpected("the camera's registry value under " + e.key_path + " couldn't be written (" +
                             error_text(s) + ")");
    }
  }
  return {};
}

void delete_camera_registry_keys(HKEY root, REGSAM view, const std::vector<std::string>& keys) {
  HKEY classes = nullptr;
  if (RegOpenKeyExW(root, L"Software\\Classes", 0, KEY_READ | KEY_WRITE | view, &classes) != ERROR_SUCCESS) return;
  for (const auto& k : keys) (void)RegDeleteTreeW(classes, wide(k).c_str());
  RegCloseKey(classes);
}

std::optional<std::filesystem::path> library_path() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&library_path), &self)) {
    return std::nullopt;
  }
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n > 32767) return std::nullopt;
  buffer.resize(n);
  return std::filesystem::path(buffer);
}

// The known folder, not the ProgramFiles variables: an elevated process may have
// inherited those from a caller who set them.
std::filesystem::path camera_folder() {
  std::filesystem::path base = L"C:\\Program Files";
  PWSTR known = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, &known)) && known != nullptr &&
      known[0] != L'\0') {
    base = known;
  }
  CoTaskMemFree(known);
  return base / wide(kCameraFolderName);
}

std::vector<std::filesystem::path> list_camera_copies(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> copies;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder / L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return copies;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (is_camera_copy(text_of(entry.cFileName))) copies.push_back(folder / entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return copies;
}

void remove_camera_copy(const std::filesystem::path& path) {
  if (DeleteFileW(path.c_str())) return;
  // Loaded somewhere: gone at the next restart.
  if (file_exists(path)) (void)MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::expected<std::filesystem::path, std::string> install_machine_camera() {
  const auto library = library_path();
  if (!library) return std::unexpected("this DLL's path isn't known");
  const auto folder = camera_folder();
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    return std::unexpected(path_text(folder) + " couldn't be made (" + error_text(made) + ")");
  }
  const auto bytes = read_whole_file(*library);
  if (!bytes) return std::unexpected(path_text(*library) + " couldn't be read (" + error_text(bytes.error()) + ")");
  const std::uint64_t hash = fnv1a64(*bytes);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const auto copy = folder / wide(camera_copy_name(hash, attempt));
    // A copy some program has loaded is never overwritten: the next name is used.
    if (file_exists(copy) && !DeleteFileW(copy.c_str())) continue;
    if (const DWORD failure = write_whole_file(copy, *bytes); failure != 0) {
      return std::unexpected("the camera couldn't be copied to " + path_text(copy) + " (" + error_text(failure) + ")");
    }
    if (auto written = write_camera_registry_entries(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
                                                     media_foundation_registry_entries(path_text(copy)));
        !written) {
      return std::unexpected(written.error());
    }
    for (const auto& old : list_camera_copies(folder)) {
      if (old != copy) remove_camera_copy(old);
    }
    return copy;
  }
  return std::unexpected(path_text(folder) + " is full of camera copies in use: restart Windows");
}

void unregister_machine_camera() {
  delete_camera_registry_keys(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, machine_registration_keys());
  const auto folder = camera_folder();
  for (const auto& copy : list_camera_copies(folder)) remove_camera_copy(copy);
  (void)RemoveDirectoryW(folder.c_str());
}

}  // namespace corvalith::wincam

extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR command) {
  using namespace corvalith::wincam;
  if (command == nullptr) return E_INVALIDARG;
  std::u16string_view text(reinterpret_cast<const char16_t*>(command));
  if (!is_user_command(text)) return E_INVALIDARG;
  try {
    if (!install) {
      delete_camera_registry_keys(HKEY_CURRENT_USER, kBuildView, user_registration_keys());
      return S_OK;
    }
    const auto library = library_path();
    if (!library) return E_FAIL;
    return write_camera_registry_entries(HKEY_CURRENT_USER, kBuildView,
                                         directshow_registry_entries(path_text(*library)))
               ? S_OK
               : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

#ifdef _WIN64
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  try {
    return corvalith::wincam::install_machine_camera() ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}
extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  try {
    corvalith::wincam::unregister_machine_camera();
  } catch (...) {
  }
  return S_OK;
}
#else
// The machine-wide camera is the 64-bit library's alone.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return S_OK; }
extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return S_OK; }
#endif
