/*
 * Holds the phrase table against the Studio's wording from two sides. The first test gives
 * classify_host_error whole sentences, taken from the Studio's own text functions and constants
 * where it has them and spelled out otherwise, and checks the status, code and message of the
 * answer. The second uses short variants to pin down how a sentence is tidied and where a phrase
 * stops matching. Both walk a local list of cases that don't depend on each other, and the texts
 * go in raw because classify_host_error does the tidying itself.
 */
#include "studio/host/host_errors.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/studio/library.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/importers/obs_import.hpp"
#include "studio/importers/streamlabs_import.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {
namespace {

struct Case {
  std::string text;  // as the Studio writes it, from its own functions where it has them
  std::uint16_t status;
  std::string code;
  std::string message;  // empty: the text itself
};

// Takes the error by value, so a case can pass a plain le:: struct and let it convert to
// LibraryError before to_text words it.
std::string library_text(store::LibraryError e) { return store::to_text(e); }

// Every row of the table, each fed the Studio's own sentence: a reworded sentence
// moves to another row and fails here.
TEST(HostErrors, EveryRowHoldsAgainstTheStudiosOwnSentences) {
  using store::LibraryKind;
  namespace le = store::library_error;
  // Several sentences share an opening or an ending and must still part ways. "OBS's scene
  // collection" opens texts expected as 422 (damaged), 413 (too large) and 404 (gone), and "isn't
  // there any more." ends both a lost collection and a lost display, which have different codes. A
  // phrase widened in the table, or a row moved, can take another row's sentence, and the case for
  // that sentence then fails. Only the group case gives a message of its own, because tidying
  // changes that text.
  const std::vector<Case> cases = {
      {std::string(texts::kStartStudioFirst), 409, "studio_stopped", ""},
      {failure::no_source("Cam").text, 404, "studio_no_source", ""},
      {failure::no_item("Main", 7).text, 404, "studio_no_source", ""},
      {failure::no_source_for_item("Cam", 7, "Main").text, 404, "studio_no_source", ""},
      {failure::group_and_child_together().text, 400, "invalid",
       "A group and a source inside it can't be moved together."},
      {failure::no_scene("Outro").text, 404, "studio_no_scene", ""},
      {failure::no_filter("Cam", "Blur").text, 404, "studio_no_filter", ""},
      {"There's no filter called \"Blur\".", 404, "studio_no_filter", ""},
      {failure::no_transition("Swipe").text, 404, "studio_no_transition", ""},
      {failure::transition_taken("Fade").text, 409, "studio_name_taken", ""},
      {failure::last_transition().text, 409, "studio_last_transition", ""},
      {"OBS's scene collection \"a\" is damaged and can't be read. Open it in OBS to check it, or start fresh.", 422,
       "studio_collection_broken", ""},
      {"OBS's scene collection \"a\" is too large to import.", 413, "studio_collection_too_large", ""},
      {library_text(le::NameTaken{LibraryKind::Collections, "Mine"}), 409, "studio_name_taken", ""},
      {library_text(le::NameTaken{LibraryKind::Profiles, "Mine"}), 409, "studio_name_taken", ""},
      {library_text(le::InUse{"Mine"}), 409, "studio_in_use", ""},
      {library_text(le::NoSuchEntry{LibraryKind::Collections, "x"}), 404, "studio_no_such", ""},
      {library_text(le::NoSuchEntry{LibraryKind::Profiles, "x"}), 404, "studio_no_such", ""},
      {"OBS's scene collection \"gone\" isn't there any more.", 404, "studio_no_obs_collection", ""},
      {std::string(kNoObsFolder), 404, "studio_no_obs_collection", ""},
      {std::string(kNoStreamlabsFolder), 404, "studio_no_obs_collection", ""},
      {"OBS's scene collection \"e\" couldn't be read because the JSON is damaged.", 422, "studio_collection_broken",
       ""},
      {"\"Mine\" isn't an OBS scene collection.", 422, "studio_collection_broken", ""},
      {"That file isn't a Streamlabs scene collection.", 422, "studio_collection_broken", ""},
      {"The collection file is too large to preview.", 413, "studio_collection_too_large", ""},
      {"There's already a source called \"Cam\".", 409, "studio_name_taken", ""},
      {failure::name_taken("Cam").text, 409, "studio_name_taken", ""},
      {failure::filter_taken("Cam", "Blur").text, 409, "studio_name_taken", ""},
      {std::string(kOperationNotHere), 422, "studio_not_supported", ""},
      {std::string(texts::kCommandNotBuilt), 422, "studio_not_supported", ""},
      {"The replay buffer is off.", 422, "studio_replay_off", ""},
      {"That display isn't there any more.", 404, "studio_no_screen", ""},
      {"That needs the Corvalith app on this computer.", 422, "studio_not_here", ""},
      {"\"Chat\" isn't a web page.", 400, "studio_not_web_page", ""},
      {std::string(texts::kStopOutputsBeforeSwitch), 409, "studio_busy", ""},
      {library_text(le::LastCollection{}), 409, "studio_last_entry", ""},
      {failure::last_scene().text, 409, "studio_last_scene", ""},
      {"The window is busy: it didn't get to this in 15 s. Try again, or restart Corvalith if it stays stuck.", 422,
       "studio_failed", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = classify_host_error(c.text);
    // Ends the test when there is no row, since the next lines read through the pointer. The
    // EXPECT checks after it let the remaining cases run.
    ASSERT_NE(got.row, nullptr);
    EXPECT_EQ(got.row->status, c.status);
    EXPECT_EQ(got.row->code, c.code);
    EXPECT_EQ(got.message, c.message.empty() ? c.text : c.message);
  }
}

TEST(HostErrors, TheSentenceIsTidiedBeforeItIsRead) {
  struct Tidy {
    std::string text;
    std::string message;
    std::string code;
  };
  // The empty text gains just a full stop. "Done!" becomes "Done!." because no other mark counts
  // as an ending, and "3 files." stays as it is, since a digit can't be raised. "Start the Studio
  // first" lacks its full stop, so it misses the exact check made before tidying, and the stop
  // added later doesn't bring it back. The sentence about an id also begins with "There's no
  // scene", yet it must get studio_no_such, not studio_no_scene.
  const std::vector<Tidy> cases = {
      {"", ".", "studio_failed"},
      {"name: can't be empty", "Can't be empty.", "studio_failed"},
      {"there's no scene called \"x\"", "There's no scene called \"x\".", "studio_no_scene"},
      {"Done!", "Done!.", "studio_failed"},
      {"3 files.", "3 files.", "studio_failed"},
      // Only the exact sentence is the stopped Studio; anything more is read as text.
      {"Start the Studio first", "Start the Studio first.", "studio_failed"},
      {"That needs the Corvalith app on this computer. Now.", "That needs the Corvalith app on this computer. Now.",
       "studio_failed"},
      {"There's no scene collection with the id \"x\".", "There's no scene collection with the id \"x\".",
       "studio_no_such"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = classify_host_error(c.text);
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.row->code, c.code);
  }
  // An empty hint marks the invalid kind, so giving that row a hint would change what sort of
  // error it stands for.
  EXPECT_EQ(classify_host_error(failure::group_and_child_together().text).row->hint, "");
  EXPECT_EQ(classify_host_error(std::string(texts::kStartStudioFirst)).row->hint, "Press Start in Studio, Go live.");
}

}  // namespace
}  // namespace corvalith::studio
