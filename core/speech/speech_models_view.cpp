/*
 * Writes the model list as a JSON array, one object per entry in the order given. The fixed
 * members come first, then put_state adds the state's name and whatever that state alone carries.
 */
#include "core/speech/speech_models_view.hpp"

#include "base/json/value.hpp"

namespace corvalith::core {

namespace {

void put_state(json::Value& out, const SpeechModelState& state) {
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, model_state::Ready>) {
          out["state"] = "ready";
        } else if constexpr (std::is_same_v<S, model_state::Missing>) {
          out["state"] = "missing";
        } else if constexpr (std::is_same_v<S, model_state::Downloading>) {
          out["state"] = "downloading";
          out["percent"] = s.percent;
        } else {
          // This branch takes whatever the tests above leave, which is Failed. A state added to
          // the variant needs its own branch, or it would be reported as failed.
          out["state"] = "failed";
          out["reason"] = s.reason;
        }
      },
      state);
}

}  // namespace

json::Value speech_models_to_json(std::span<const SpeechModelEntry> models) {
  json::Value out = json::Value::array();
  for (const auto& m : models) {
    json::Value entry{{"id", m.id}, {"label", m.label}, {"mb", m.mb}};
    put_state(entry, m.state);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace corvalith::core
