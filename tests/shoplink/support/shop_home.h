#pragma once
// A program folder and a bus directory of their own for shoplink's windows and presenters, with
// the settings file written as a test needs it and the month's log read back as UTF-8.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/message_bus.h"
#include "shoplink/ui/admin_window_presenter.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::shoplink::testing {

class ShopHome {
 public:
  ShopHome() { std::filesystem::create_directories(Bus()); }

  const std::filesystem::path& Folder() const { return folder_.Path(); }
  std::filesystem::path Bus() const { return bus_.Path() / "bus"; }

  // radaru.ini's REVUDAD section with these lines ("KEY=value", UTF-8).
  void Settings(std::string_view lines) const {
    folder_.Write("radaru.ini", text::Utf8ToGbk("[REVUDAD]\r\n" + std::string(lines)));
  }
  std::string Ini() const {
    return text::GbkToUtf8(platform::ReadFile(Folder() / "radaru.ini").value_or(""));
  }

  // Everything shoplink logged (all months the test ran in).
  std::string Log() const {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder() / "log", ec)) {
      all += text::GbkToUtf8(platform::ReadFile(entry.path()).value_or(""));
    }
    return all;
  }

  ui::AdminOptions Options(std::int64_t frontDeskHandle = 0) const {
    ui::AdminOptions options;
    options.folder = Folder();
    options.ownHandle = ::getpid();
    options.frontDeskHandle = frontDeskHandle;
    options.poster = [bus = Bus()](std::int64_t handle, const platform::BusMessage& m) {
      return platform::PostBusMessage(handle, m, bus);
    };
    options.installedPrinters = [] { return std::vector<std::string>{"厨房", "Front-Desk"}; };
    return options;
  }

 private:
  orvanta::testing::TempFolder folder_;
  orvanta::testing::TempFolder bus_;
};

}  // namespace orvanta::shoplink::testing
