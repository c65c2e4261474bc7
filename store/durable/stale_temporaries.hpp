// What writes killed part way leave behind, cleared at start before anything
// writes: a durable write's "{file}.{pid}.{n}.tmp" beside its file (in the
// data folder and its folders), an unfinished backup's "{id}.db.partial", and
// an import's "tmp/import-{ulid}" or "tmp/design-{ulid}" folder. Nothing else
// is touched, and a temporary of a process still running (this one, or
// another on the same folder) stays, unless it was last written over an
// hour ago.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace corvalith::store {

// Whether `name` is a durable write's temporary: "{file}.{pid}.{n}.tmp".
// The process id when it is.
std::optional<long> temporary_owner(std::string_view name);

// The number of files and folders removed; failures are logged and skipped.
std::uint64_t remove_stale_temporaries(const std::filesystem::path& data_folder);

}  // namespace corvalith::store
