#pragma once
// The demo restaurant as a program folder of a test's own, with a message bus directory beside it.
#include <filesystem>

namespace orvanta::e2e {

struct DemoHome {
  std::filesystem::path home;  // a copy of examples/demo
  std::filesystem::path bus;   // empty, mode 0700: the bus wants a directory only this user enters
};

// Copies examples/demo to `scratch`/home and makes `scratch`/bus.
DemoHome MakeDemoHome(const std::filesystem::path& scratch);

}  // namespace orvanta::e2e
