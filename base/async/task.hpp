// The task type of the asynchronous runtime. Every asynchronous operation of the program
// is a coroutine returning Task<T> (Asio's awaitable) and runs on the runtime's workers;
// `co_await` another Task to wait for it.
//
// A waiting operation that is cancelled (an aborted task, the loser of `first_of`) ends by
// unwinding its coroutine with Asio's operation_aborted; that is how a cancelled task stops
// and is never an error a caller handles.
//
// g++ 12: inside a coroutine, a lambda with captures written in the same expression as a
// co_await has its captures destroyed twice. Name the lambda (or the Task) first:
//   auto job = [db] { return read(db); };
//   auto rows = co_await spawn_blocking(std::move(job));
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace corvalith::async {

namespace asio = boost::asio;

template <typename T = void>
using Task = asio::awaitable<T>;

using Executor = asio::any_io_executor;

// The end of a channel whose other side has gone.
struct Closed {
  friend bool operator==(Closed, Closed) = default;
};

}  // namespace corvalith::async
