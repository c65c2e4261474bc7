// The one frame of every edit of the scene document: look up what the edit needs
// and check every input first (a failure there changes nothing), make the whole
// change under one write borrow of the document, release it, then the refresh:
// unless `sync_paused` is set, `revision` rises by one, the running engine is
// handed the document (a copy with the temporary states written on while any
// exist) and the apply pass brings the engine-side sources into line. A source
// looked for under the write borrow and not found still counts as an edit: the
// refresh runs and the failure is answered after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json/value.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The refresh. Never fails; what the engine or the feeders make of it is logged.
void finish_edit(Stage& stage);
// Hands the document to the running engine, with a rebuild of its whole graph when
// asked; no `revision`, no apply pass, `sync_paused` not looked at.
void sync_stage_engine(Stage& stage, bool rebuild);
// The whole stage again: a rebuild, for the program scene switch and the Studio Mode edits.
void resync_stage(Stage& stage);

namespace detail {
template <class R>
struct FrameResult {
  using type = StageResult<R>;
};
template <class T>
struct FrameResult<StageResult<T>> {
  using type = StageResult<T>;
};
}  // namespace detail

template <class F>
using FrameResultOf = typename detail::FrameResult<std::invoke_result_t<F, json::Value&>>::type;

// The change gets the whole document for writing.
template <class F>
FrameResultOf<F> edit_document(Stage& stage, F&& change) {
  using R = std::invoke_result_t<F, json::Value&>;
  auto writer = stage.document.write();
  if (!writer) return std::unexpected(std::move(writer.error()));
  if constexpr (std::is_void_v<R>) {
    std::invoke(change, **writer);
    { auto released = std::move(*writer); }
    finish_edit(stage);
    return {};
  } else {
    R result = std::invoke(change, **writer);
    { auto released = std::move(*writer); }
    finish_edit(stage);
    return result;
  }
}

// The change gets the source of that name ("sources" first, then the channel
// members); a name no source has answers "There's no source called …" after the refresh.
template <class F>
auto edit_named_source(Stage& stage, std::string_view name, F&& change) {
  return edit_document(stage, [&](json::Value& document) -> FrameResultOf<F> {
    json::Value* source = find_source_in(document, name);
    if (source == nullptr) return std::unexpected(failure::no_source(name));
    using R = std::invoke_result_t<F, json::Value&>;
    if constexpr (std::is_void_v<R>) {
      std::invoke(change, *source);
      return {};
    } else {
      return std::invoke(change, *source);
    }
  });
}

}  // namespace corvalith::studio
