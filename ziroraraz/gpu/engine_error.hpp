// The engine error lives with the engine's shared types.
#pragma once

#include "ziroraraz/engine_error.hpp"
