#pragma once
// The lambdas of one std::visit, each taking the alternatives it names.

namespace dbserver_sim {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace dbserver_sim
