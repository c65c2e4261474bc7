/*
 * Checks the exact text of a list holding one model in each of the four states, so a percent or
 * reason that turns up in the wrong state fails. The entries are made up here and needn't match
 * the real table.
 */
#include "core/speech/speech_models_view.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(SpeechModelsView, OnlyADownloadCarriesItsPercentAndOnlyAFailureItsReason) {
  // The download stands at 0 to show that a percent of zero is still written, not left out as
  // empty.
  const std::vector<SpeechModelEntry> models = {
      {"base", "Base", 142, model_state::Ready{}},
      {"small", "Small", 466, model_state::Downloading{0}},
      {"medium", "Medium", 1500, model_state::Failed{"disk full"}},
      {"large", "Large", 2900, model_state::Missing{}},
  };
  EXPECT_EQ(json::value_to_text(speech_models_to_json(models)),
            R"([{"id":"base","label":"Base","mb":142,"state":"ready"},)"
            R"({"id":"small","label":"Small","mb":466,"percent":0,"state":"downloading"},)"
            R"({"id":"medium","label":"Medium","mb":1500,"reason":"disk full","state":"failed"},)"
            R"({"id":"large","label":"Large","mb":2900,"state":"missing"}])");
}

}  // namespace
}  // namespace corvalith::core
