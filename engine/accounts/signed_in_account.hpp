// Keeping the account a sign-in just finished: its row saved in place of the
// platform's earlier one, and the channel totals of the platform cleared when
// the account now belongs to another user, in the store and in the engine's
// cache alike, so overlays never show one channel's followers for another.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<void>> save_signed_in_account(EngineRef engine, store::ConnectedAccount row);

}  // namespace corvalith::engine
