/*
 * Gives each test a fresh copy of the demo home and an empty, owner-only bus folder under its
 * scratch folder.
 */
#include "demo_home.h"

namespace orvanta::e2e {

DemoHome MakeDemoHome(const std::filesystem::path& scratch) {
  DemoHome demo{scratch / "home", scratch / "bus"};
  std::filesystem::copy(std::filesystem::path(ORVANTA_SOURCE) / "examples/demo", demo.home,
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(demo.bus);
  std::filesystem::permissions(demo.bus, std::filesystem::perms::owner_all);
  return demo;
}

}  // namespace orvanta::e2e
