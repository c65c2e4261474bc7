// Overload{[](const A&) {...}, [](const B&) {...}}: one visitor from several
// lambdas, for std::visit over the failure variants.
#pragma once

namespace corvalith::base {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace corvalith::base
