/*
 * Turns an error text from the Studio into a tidied message and a row with the status, code and
 * hint to answer with. classify_host_error picks out the "start the Studio" text first, tidies any
 * other, and then walks one constant table from the top. The first row with a matching clause
 * wins, so the order of the rows is part of the rules. A text that matches nothing gets the last
 * row, the general failure.
 */
#include "studio/host/host_errors.hpp"

#include <utility>

#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

namespace {

using M = PhraseMatch;
// Each of these two hints serves two rows: one with the narrower wording and a later one with the
// broader.
constexpr std::string_view kCollectionBrokenHint = "Pick another scene collection or start fresh in Corvalith.";
constexpr std::string_view kTooLargeHint = "Split very large collections in OBS or Streamlabs, or start fresh.";

// Takes the clauses as an array so that their number is counted at compile time and kept in the
// row.
template <std::size_t N>
constexpr HostErrorRow row(const PhraseClause (&clauses)[N], std::uint16_t status, std::string_view code,
                           std::string_view hint) {
  // Stops the build when a row has more clauses than its fixed array can hold.
  static_assert(N <= kMaxClauses);
  HostErrorRow r{{}, N, status, code, hint};
  // Slots past N stay empty, and an empty phrase would match any text, so readers must stop at the
  // row's clause count.
  for (std::size_t i = 0; i < N; ++i) r.any_of[i] = clauses[i];
  return r;
}

// Put a narrow phrase above a broader one that would also match it, and keep the general failure
// last. Tracing "\"Cam\" has no filter called \"Blur\".": the first row accepts the opening quote
// but finds no "has no item", the next two don't match, and the fourth matches with its second
// clause, giving 404 and studio_no_filter.
constexpr std::array<HostErrorRow, 27> kRows{{
    row({{M::Begins, "There's no source"}, {M::Begins, "\"", "\" has no item "}}, 404, "studio_no_source",
        "Refresh the list of sources."),
    row({{M::Contains, "can't be moved together"}}, 400, "invalid", ""),
    row({{M::Begins, "There's no scene called"}}, 404, "studio_no_scene", "Refresh the list of scenes."),
    // The Studio names a missing filter after its source: "\"Cam\" has no filter called \"Blur\"."
    row({{M::Begins, "There's no filter called"}, {M::Begins, "\"", "\" has no filter called "}}, 404,
        "studio_no_filter", "Refresh the list of filters."),
    row({{M::Begins, "There's no transition called"}}, 404, "studio_no_transition",
        "Refresh the list of transitions."),
    row({{M::Contains, "already a transition called"}}, 409, "studio_name_taken", "Pick another transition name."),
    row({{M::Begins, "At least one transition must remain"}}, 409, "studio_last_transition",
        "Keep at least one transition in the collection."),
    row({{M::Contains, "is damaged and can't be read", "scene collection"}}, 422, "studio_collection_broken",
        kCollectionBrokenHint),
    row({{M::Contains, "is too large to import"}}, 413, "studio_collection_too_large", kTooLargeHint),
    row({{M::Contains, "already a scene collection called"}, {M::Contains, "already a profile called"}}, 409,
        "studio_name_taken", "Pick another name."),
    row({{M::Contains, "in use now"}}, 409, "studio_in_use", "Switch to another one first."),
    row({{M::Contains, "There's no scene collection"}, {M::Contains, "There's no profile"}}, 404, "studio_no_such",
        "Refresh the list."),
    row({{M::Contains, "scene collection", "isn't there any more"},
         {M::Contains, "scene collections aren't on this computer"},
         {M::Contains, "has no such scene collection"}},
        404, "studio_no_obs_collection", "Pick one from the list."),
    row({{M::Contains, "JSON is damaged"},
         {M::Contains, "is damaged and can't be read"},
         {M::Contains, "didn't read"},
         {M::Contains, "isn't an OBS"},
         {M::Contains, "isn't a Streamlabs"}},
        422, "studio_collection_broken", kCollectionBrokenHint),
    row({{M::Contains, "too large to"}}, 413, "studio_collection_too_large", kTooLargeHint),
    row({{M::Contains, "already a source"}, {M::Contains, "already a filter"}}, 409, "studio_name_taken",
        "Pick another name."),
    row({{M::Contains, "is taken: pick another name"}}, 409, "studio_name_taken",
        "Scenes and sources share one set of names."),
    row({{M::Contains, "already has a filter called"}}, 409, "studio_name_taken",
        "Each filter on a source needs its own name."),
    // Also a command this Studio has no stage operation for: no failure of the settings.
    row({{M::Contains, "isn't here yet"}, {M::Is, texts::kCommandNotBuilt}}, 422, "studio_not_supported",
        "Use Reload for now."),
    row({{M::Begins, "The replay buffer is off"}}, 422, "studio_replay_off",
        "Turn on Replay buffer in Studio, Go live (the menu beside Record)."),
    row({{M::Contains, "display isn't there"}}, 404, "studio_no_screen", "Pick a display from the list again."),
    row({{M::Is, "That needs the Corvalith app on this computer."}}, 422, "studio_not_here",
        "Do it in the Corvalith app on the computer it runs on (or type the file's path)."),
    row({{M::Contains, "isn't a web page"}}, 400, "studio_not_web_page", "Pick a Web page source."),
    row({{M::Contains, "Stop streaming and recording"}}, 409, "studio_busy",
        "Stop the stream and the recording, then try again."),
    // The library's refusal to delete its last entry ("You need at least one scene
    // collection." or "... profile."), before the last-scene row that would catch
    // half of it with a hint about scenes.
    row({{M::Begins, "You need at least one "}}, 409, "studio_last_entry", "Add another one first."),
    row({{M::Contains, "at least one scene"}}, 409, "studio_last_scene", "Add another scene first."),
    kStudioFailedRow,
}};

// One clause holds when its phrase matches in the given way and its second phrase, if there is
// one, stands anywhere in the text. Case counts in both.
bool holds(const PhraseClause& c, std::string_view text) {
  bool first = false;
  switch (c.match) {
    case M::Begins: first = text.starts_with(c.phrase); break;
    case M::Contains: first = text.find(c.phrase) != std::string_view::npos; break;
    // Compared with the tidied text, so a phrase used this way needs its capital and its full stop
    // to match.
    case M::Is: first = text == c.phrase; break;
  }
  // An empty second phrase means no further condition.
  return first && (c.and_contains.empty() || text.find(c.and_contains) != std::string_view::npos);
}

}  // namespace

// The table lives as long as the program, so the row pointers given out by classify_host_error
// stay valid.
const std::array<HostErrorRow, 27>& host_error_rows() { return kRows; }

// For example, "name: pick another one" becomes "Pick another one."
std::string tidy_host_error(std::string text) {
  if (text.starts_with("name: ")) text.erase(0, 6);
  // Only a plain a to z changes, by the ASCII distance of 32: 'p' is 112 and 'P' is 80. A quote, a
  // digit or a non-ASCII first letter stays as it is.
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 32);
  // An empty text comes out as a lone full stop, so the message is never empty.
  if (!text.ends_with('.')) text.push_back('.');
  return text;
}

ClassifiedHostError classify_host_error(std::string text) {
  // Compared before the tidying, with the exact text the tasks return, and passed on unchanged
  // with a row from outside the table.
  if (text == texts::kStartStudioFirst) return {std::move(text), &kStudioStoppedRow};
  // Tidied before matching, because the phrases that must begin a text are written with their
  // capital letter.
  auto message = tidy_host_error(std::move(text));
  for (const auto& r : kRows) {
    // Any one clause is enough for the row.
    for (std::size_t i = 0; i < r.clauses; ++i) {
      if (holds(r.any_of[i], message)) return {std::move(message), &r};
    }
  }
  // The same row the table ends with, whatever its own clauses would match.
  return {std::move(message), &kRows.back()};
}

}  // namespace corvalith::studio
