#pragma once
// The lambdas of one std::visit, each taking the alternatives it names.

namespace dbserver_sim {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace dbserver_sim
