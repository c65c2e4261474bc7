// The parsed JSON value: nlohmann's tree, with objects ordered by key bytes and
// unsigned, signed and floating-point numbers kept apart. Its text is read and
// written by this folder only (parse_value, value_to_text), never by nlohmann.
#pragma once

#include <nlohmann/json.hpp>

#include "base/json/value_fwd.hpp"
