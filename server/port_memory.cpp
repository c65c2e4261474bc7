/*
 * Keeps the last bound port as a small JSON document in the data folder, and gives back nothing
 * when the document can't be read or holds port 0.
 */
#include "server/port_memory.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"

namespace corvalith::server {

namespace {
constexpr base::LogTarget kLog{"corvalith_server"};
}  // namespace

CORVALITH_JSON_RECORD_FORM(PortMemory, "PortMemory", json::field("port", &PortMemory::port));

std::optional<std::uint16_t> remembered_port(const std::filesystem::path& data_folder) {
  // Zero is the struct's default and, when binding, asks the system for any free port, so it names
  // no port to return to.
  auto kept = store::read_json_document<PortMemory>(data_folder / kPortMemoryFile,
                                                    [](const PortMemory& m) { return m.port != 0; });
  if (!kept) return std::nullopt;
  return kept->port;
}

void remember_port(const std::filesystem::path& data_folder, std::uint16_t port) {
  // The caller gets no result: a failed write costs a log line, and the server's start goes on.
  if (auto written = store::write_file_atomic(data_folder / kPortMemoryFile, json::to_text(PortMemory{port}));
      !written) {
    base::log_warn(kLog, "couldn't remember the local server's port error={} port={}", written.error().message(), port);
  }
}

}  // namespace corvalith::server
