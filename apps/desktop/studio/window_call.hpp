// One call of the desktop Studio on the window's thread, its answer flattened:
// a body that answers a value or a sentence gives one result beside the window
// call's own sentences.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "base/async/window_loop.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/host/studio_task.hpp"

namespace corvalith::desktop {

namespace window_call_detail {

template <class T>
struct Flat {
  using type = T;
};
template <class T>
struct Flat<std::expected<T, std::string>> {
  using type = T;
};

}  // namespace window_call_detail

template <class F>
auto window_call(async::WindowLoop& loop, F body)
    -> studio::HostTask<typename window_call_detail::Flat<std::invoke_result_t<F&, studio::StudioState&>>::type> {
  using R = std::invoke_result_t<F&, studio::StudioState&>;
  auto answer = co_await studio::run_studio_task(loop, std::move(body));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if constexpr (std::is_same_v<R, typename window_call_detail::Flat<R>::type>) {
    if constexpr (std::is_void_v<R>) {
      co_return studio::HostResult<void>{};
    } else {
      co_return std::move(*answer);
    }
  } else {
    co_return std::move(*answer);
  }
}

}  // namespace corvalith::desktop
