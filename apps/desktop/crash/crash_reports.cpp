/*
 * Turns a fatal signal into a report file written by an ordinary thread. setup_crash_reports
 * handles the reports of earlier runs, makes two pipes, starts a thread that blocks on the first,
 * publishes the shared CrashContext and installs the handlers last. On a crash, on_fatal_signal
 * fills the context and sends a byte through request; write_crash_report wakes, formats and stores
 * the report, and answers through done. The crashed thread waits for that answer within a limit,
 * then lets the default action end the process.
 */
#include "apps/desktop/crash/crash_reports.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/version.hpp"
#include "base/whole_file.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith::crash"};
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAltStackBytes = 64 * 1024;

// What the handler fills in; read by the report thread after it is woken.
struct CrashContext {
  // Folder, program name and version with a trailing space; report_name adds the time. It is
  // prepared at setup so that the crash path has no folder to look up.
  std::string base_path;
  // The handler writes to [1] and the report thread reads from [0]; done runs the other way.
  int request[2]{-1, -1};
  int done[2]{-1, -1};
  // Exchanged to true by the first fatal signal. A later one leaves the context alone and goes
  // straight to the default action.
  std::atomic<bool> handled{false};
  int signal = 0;
  void* fault_address = nullptr;
  long thread_id = 0;
  ucontext_t context{};
  bool have_context = false;
  // The handler's own stack, kept with the context for the process's life.
  std::unique_ptr<char[]> signal_stack;
};

// Null until the pipes and the report thread exist, and set before the handlers are installed, so
// a handler finds a complete context. It also marks the process as armed.
CrashContext* published = nullptr;

std::string_view signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Async-signal-safe only: copies, write, poll, raise.
void on_fatal_signal(int sig, siginfo_t* info, void* uc) {
  CrashContext* c = published;
  if (c != nullptr && !c->handled.exchange(true)) {
    c->signal = sig;
    c->fault_address = info != nullptr ? info->si_addr : nullptr;
    c->thread_id = ::syscall(SYS_gettid);
    if (uc != nullptr) {
      // The kernel's copy lives in this handler's frame, so the registers are copied to where the
      // report thread reads them.
      std::memcpy(&c->context, uc, sizeof c->context);
      c->have_context = true;
    }
    const char b = 1;
    // The byte goes out after the fields above are filled in, as the report thread reads them once
    // it wakes. If the write fails nobody will answer, so the wait is skipped.
    if (::write(c->request[1], &b, 1) == 1) {
      pollfd p{c->done[0], POLLIN, 0};
      // An interrupted poll starts again with the full limit. A timeout returns 0 and ends the
      // loop just as an answer does.
      while (::poll(&p, 1, static_cast<int>(kCrashReportWait.count())) < 0 && errno == EINTR) {
      }
    }
  }
  // The default action follows once this handler returns: the process ends as it would have.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void write_registers(std::string& out, const CrashContext& c) {
#if defined(__x86_64__)
  static constexpr std::pair<const char*, int> kRegs[] = {
      {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},
      {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10},
      {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
  for (const auto& [name, index] : kRegs) {
    // Padded to 16 hex digits, so a value of 0x1f prints as 0x000000000000001f.
    out += fmt::format("  {} 0x{:016x}\n", name, static_cast<std::uint64_t>(c.context.uc_mcontext.gregs[index]));
  }
#else
  (void)c;
  out += "  not read on this processor\n";
#endif
}

std::uintptr_t stack_pointer(const CrashContext& c) {
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(c.context.uc_mcontext.gregs[REG_RSP]);
#else
  (void)c;
  // write_stack takes 0 as no stack pointer and reports the stack as not readable.
  return 0;
#endif
}

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string perms;
  std::string line;
};

std::vector<Mapping> read_mappings() {
  std::vector<Mapping> out;
  // If the map can't be read the list is empty: the report then says the stack isn't readable and
  // lists no modules.
  const std::string text = base::read_whole_file("/proc/self/maps").value_or(std::string());
  std::istringstream maps(text);
  std::string line;
  while (std::getline(maps, line)) {
    Mapping m;
    char perms[8] = {};
    unsigned long start = 0;
    unsigned long end = 0;
    // A line starting "1000-3000 r-xp" gives start 0x1000, end 0x3000 and perms "r-xp". The width
    // 7 leaves room for the terminator in the 8-byte array; a line without all three fields is
    // skipped.
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    m.start = start;
    m.end = end;
    m.perms = perms;
    m.line = line;
    out.push_back(std::move(m));
  }
  return out;
}

// A byte of the crashed thread's stack as it is: a sanitizer build keeps
// guard areas between its frames, which are part of the dump, not a fault.
[[gnu::no_sanitize_address]] unsigned char stack_byte(const unsigned char* at) {
  return *static_cast<const volatile unsigned char*>(at);
}

// Dumps upwards from the stack pointer, towards the callers' frames. Those bytes stay as they were
// while the crashed thread waits in on_fatal_signal's poll.
void write_stack(std::string& out, const CrashContext& c, const std::vector<Mapping>& maps) {
  const std::uintptr_t sp = stack_pointer(c);
  // The pointer must lie in a mapping that is readable and writable. A stray stack pointer matches
  // none, and reading through it would fault in the report thread.
  const auto it = std::ranges::find_if(maps, [&](const Mapping& m) {
    return sp >= m.start && sp < m.end && m.perms.starts_with("rw");
  });
  if (sp == 0 || it == maps.end()) {
    out += "stack: not readable\n";
    return;
  }
  // Stops at the end of the mapping: with 0x1000 bytes left above sp, 4096 bytes are dumped
  // instead of the full 65536.
  const std::uintptr_t end = std::min<std::uintptr_t>(it->end, sp + kCrashStackBytes);
  out += fmt::format("stack: {} bytes from 0x{:x}\n", end - sp, sp);
  const auto* bytes = reinterpret_cast<const unsigned char*>(sp);
  // Sixteen bytes a row, the last one possibly shorter: 40 bytes give rows of 16, 16 and 8.
  for (std::uintptr_t off = 0; off < end - sp; off += 16) {
    out += fmt::format("  {:016x}:", sp + off);
    for (std::uintptr_t i = off; i < off + 16 && i < end - sp; ++i) out += fmt::format(" {:02x}", stack_byte(bytes + i));
    out += '\n';
  }
}

// The third permission letter is the execute flag, so an "r-xp" line with a file path is listed.
// An executable mapping without a path, such as "[vdso]", has no '/' and is left out.
void write_modules(std::string& out, const std::vector<Mapping>& maps) {
  out += "modules:\n";
  for (const auto& m : maps) {
    // Executable mappings of files: what a symbolizer needs, no data.
    if (m.perms.size() > 2 && m.perms[2] == 'x' && m.line.find('/') != std::string::npos) out += "  " + m.line + "\n";
  }
}

// The time and ".dmp" add 23 characters to the base, so the length check on the base at setup also
// bounds the whole path. tm_mon counts from 0, so 2 prints as 03.
std::string report_name(const std::string& base) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return fmt::format("{}{:04}-{:02}-{:02} {:02}-{:02}-{:02}.dmp", base, (local.tm_year + 1900) % 10000,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Runs on the thread started at setup and sleeps in the read until a crash. Being outside the
// signal handler, it may allocate, format and open files.
void write_crash_report(CrashContext& c) {
  char b = 0;
  while (::read(c.request[0], &b, 1) < 0 && errno == EINTR) {
  }
  std::string out = fmt::format("Corvalith crash report\nversion: {}\nsignal: {} ({})\nfault address: {}\nthread: {}\n",
                                base::version(), c.signal, signal_name(c.signal), c.fault_address, c.thread_id);
  out += "registers:\n";
  if (c.have_context) write_registers(out, c);
  const auto maps = read_mappings();
  if (c.have_context) write_stack(out, c, maps);
  write_modules(out, maps);
  const std::string path = report_name(c.base_path);
  // The report holds raw stack bytes, so only the owner may read or write it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::size_t done = 0;
    // One write may take fewer bytes than asked, so the rest is sent again from where it stopped.
    // An error ends the loop and keeps what was written so far.
    while (done < out.size()) {
      const auto w = ::write(fd, out.data() + done, out.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::fsync(fd);
    ::close(fd);
  }
  const char d = 1;
  // Sent even when no file could be opened; otherwise the crashed thread would sit out the whole
  // limit.
  [[maybe_unused]] const auto w = ::write(c.done[1], &d, 1);
}

void note_earlier_reports(const std::filesystem::path& folder) {
  for (const auto& path : list_crash_dumps(folder)) {
    const std::string name = path.filename().string();
    // Drops ".dmp"; list_crash_dumps returns only names longer than those four characters. "a.dmp"
    // becomes "a seen.dmp".
    const std::string stem = name.substr(0, name.size() - 4);
    if (stem.ends_with(" seen")) continue;
    const auto seen = folder / (stem + " seen.dmp");
    std::error_code ec;
    // Renaming keeps the last write time, so the mark doesn't change a report's age. If it fails,
    // the log names the old path and the next start notes the report again.
    std::filesystem::rename(path, seen, ec);
    base::log_error(kLog, "Corvalith crashed last time: a crash report was saved file={}",
                    (ec ? path : seen).string());
  }
  // Listed again because the renames changed the paths. With seven reports, oldest first, i = 0
  // and 1 are removed and the loop stops at 7 - 2 = 5.
  auto all = list_crash_dumps(folder);
  for (std::size_t i = 0; all.size() - i > kCrashReportsKept; ++i) {
    std::error_code ec;
    std::filesystem::remove(all[i], ec);
  }
}

}  // namespace

std::vector<std::filesystem::path> list_crash_dumps(const std::filesystem::path& folder) {
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
  std::error_code ec;
  // A missing or unreadable folder sets ec and gives an empty list rather than an exception.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= 4 || !name.ends_with(".dmp")) continue;
    std::error_code time_ec;
    const auto when = std::filesystem::last_write_time(it->path(), time_ec);
    if (!time_ec) found.emplace_back(when, it->path());
  }
  std::ranges::stable_sort(found, {}, &decltype(found)::value_type::first);
  std::vector<std::filesystem::path> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

void setup_crash_reports(const std::filesystem::path& data_dir) {
  const auto folder = data_dir / "crashes";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    base::log_warn(kLog, "no crash reports: the folder can't be made dir={}", folder.string());
    return;
  }
  note_earlier_reports(folder);
  // The absolute path keeps the report in this folder even if the working directory changes during
  // the run.
  auto canonical = std::filesystem::canonical(folder, ec);
  const std::string base = (ec ? folder : canonical).string() + fmt::format("/corvalith {} ", base::version());
  if (base.size() > kCrashPathMax) {
    base::log_warn(kLog, "no crash reports: crash path is too long dir={}", folder.string());
    return;
  }
  if (published != nullptr) return;  // armed once per process
  auto* c = new CrashContext;
  c->base_path = base;
  // The pipes come before the thread, which starts reading from request at once.
  if (::pipe2(c->request, O_CLOEXEC) != 0 || ::pipe2(c->done, O_CLOEXEC) != 0) {
    base::log_warn(kLog, "no crash reports: no pipes for them");
    delete c;
    return;
  }
  try {
    std::thread([c] {
      pthread_setname_np(pthread_self(), "crash-report");
      write_crash_report(*c);
    }).detach();
  } catch (...) {
    base::log_warn(kLog, "no crash reports: no thread for them");
    return;
  }
  // The handler must run even when the stack overflowed.
  stack_t alt{};
  c->signal_stack = std::make_unique<char[]>(kAltStackBytes);
  alt.ss_sp = c->signal_stack.get();
  alt.ss_size = kAltStackBytes;
  ::sigaltstack(&alt, nullptr);
  published = c;
  struct sigaction sa{};
  sa.sa_sigaction = &on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // The signal being handled is blocked while its handler runs, as SA_NODEFER isn't set. The raise
  // in on_fatal_signal therefore stays pending until the handler returns, when the default action
  // is already back.
  sigemptyset(&sa.sa_mask);
  for (const int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

}  // namespace corvalith::desktop
