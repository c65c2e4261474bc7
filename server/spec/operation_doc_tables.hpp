// The operations' descriptions, in three tables by the part of the program they
// belong to; `operation_docs` joins them.
#pragma once

#include <span>

#include "server/spec/operation_docs.hpp"

namespace corvalith::server::spec {

[[nodiscard]] std::span<const OperationDoc> program_operation_docs();
[[nodiscard]] std::span<const OperationDoc> audience_operation_docs();
[[nodiscard]] std::span<const OperationDoc> studio_operation_docs();

}  // namespace corvalith::server::spec
