/*
 * Turns the journal of an unconfirmed automatic configuration into JSON and back. Reading a file
 * goes through a size-limited read, the parser and then the version check, and yields a journal
 * only if all three succeed.
 */
#include "studio/settings/auto_config_journal.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/tuple.hpp"
#include "base/whole_file.hpp"

namespace corvalith::studio {

using json::field;

// No member is given a default here, yet the two optional ones, video_encoder and scale, may be
// missing and then read as empty. The order of the fields is the order in the written text.
CORVALITH_JSON_RECORD_FORM(OutputSnapshot, "OutputSnapshot", field("encoder", &OutputSnapshot::encoder),
                           field("video_encoder", &OutputSnapshot::video_encoder),
                           field("encoder_settings", &OutputSnapshot::encoder_settings),
                           field("scale", &OutputSnapshot::scale), field("fps", &OutputSnapshot::fps),
                           field("video_kbps", &OutputSnapshot::video_kbps))

CORVALITH_JSON_ENUM_FORM(AutoConfigMode, "stream", "record")

CORVALITH_JSON_RECORD_FORM(PendingApply, "PendingApply", field("version", &PendingApply::version),
                           field("snapshot", &PendingApply::snapshot), field("mode", &PendingApply::mode),
                           field("applied_label", &PendingApply::applied_label),
                           field("saved_at_ms", &PendingApply::saved_at_ms))

json::Result<PendingApply> parse_pending_apply(std::string_view bytes) { return json::from_text<PendingApply>(bytes); }

// Kept apart from parsing, so a journal with version 2 still parses but is turned down here.
bool pending_apply_is_valid(const PendingApply& journal) { return journal.version == kPendingApplyVersion; }

namespace {
// 1 << 20 is 1,048,576.
constexpr std::uint64_t kJournalLimit = 1 << 20;
}  // namespace

// An absent, unreadable, malformed or wrong-version file all give the same empty result; the
// caller can't tell them apart.
std::optional<PendingApply> read_pending_apply_file(const std::filesystem::path& path) {
  // With an error code, a failed existence check returns false instead of throwing, and so counts
  // as no journal.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  auto bytes = base::read_whole_file(path, kJournalLimit);
  if (!bytes) return std::nullopt;
  auto journal = parse_pending_apply(*bytes);
  if (!journal || !pending_apply_is_valid(*journal)) return std::nullopt;
  return std::move(*journal);
}

std::string pending_apply_to_json(const PendingApply& journal) { return json::to_pretty_text(journal); }

}  // namespace corvalith::studio
