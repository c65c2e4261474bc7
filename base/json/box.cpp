/*
 * Instantiates the Box<Value> members here, where Value is complete.
 */
#include "base/json/box.hpp"

#include "base/json/value.hpp"

namespace corvalith::json {

template class Box<Value>;

}  // namespace corvalith::json
