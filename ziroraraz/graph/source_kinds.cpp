/*
 * Tells whether a spec gives sound from its kind's row in kSourceKinds, asking the spec itself
 * where the row says WhenAsked; a compile-time check holds each such kind to having an answer.
 */
#include "ziroraraz/graph/source_kinds.hpp"

#include <utility>

namespace corvalith::ziroraraz {
namespace {

template <std::size_t... I>
constexpr bool asked_kinds_can_say(std::index_sequence<I...>) {
  return ((kSourceKinds[I].sound != KindSound::WhenAsked ||
           requires(const std::variant_alternative_t<I, SourceSpec>& s) { s.gives_sound(); }) &&
          ...);
}
static_assert(asked_kinds_can_say(std::make_index_sequence<kSourceKindCount>{}),
              "a kind whose spec decides its sound says so with gives_sound()");

}  // namespace

bool spec_has_sound(const SourceSpec& spec) {
  switch (source_kind_row(source_kind(spec)).sound) {
    case KindSound::Never: return false;
    case KindSound::Always: return true;
    case KindSound::WhenAsked:
      return std::visit(
          [](const auto& s) {
            // std::visit compiles this for every alternative, also those without gives_sound();
            // the static_assert above keeps WhenAsked kinds out of the false branch.
            if constexpr (requires { s.gives_sound(); }) {
              return s.gives_sound();
            } else {
              return false;
            }
          },
          spec);
  }
  return false;
}

}  // namespace corvalith::ziroraraz
