// The end credits as overlays see them: the overlay "state" frame
// {"credits": roll} under the next engine number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/labels/credits.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

class Engine;

// Writing every listed name anew for each tip cost more than the rest of the
// event's road: the engine keeps each list's entry texts from the frame before,
// by place, and writes an entry again only when it differs.
class CreditsTexts {
 public:
  CreditsTexts();
  ~CreditsTexts();
  CreditsTexts(const CreditsTexts&) = delete;
  CreditsTexts& operator=(const CreditsTexts&) = delete;

  // {"credits": roll} as the roll's value writes it.
  [[nodiscard]] std::string state_text(const core::CreditsRoll& roll);

 private:
  struct Lists;
  std::unique_ptr<Lists> lists_;
};

// The "state" frame of the roll under that number.
[[nodiscard]] OverlayFrame build_credits_frame(CreditsTexts& texts, std::uint64_t seq, const core::CreditsRoll& roll);

// Copies the stream's credits from the engine state; never fails.
void publish_credits(Engine& engine);

}  // namespace corvalith::engine
