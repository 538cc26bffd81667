// The bridge service reads every time from the clock it is given: its log lines carry it.
#include "shoplink/service/bridge_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "shoplink/support/store_fixture.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::shoplink::service {
namespace {

// The service is built and destroyed inside a scope, so both its start line and its close line are
// in the log before it is read. The clock is fixed, so every line carries the same time.
TEST(BridgeServiceTest, StartAndEndAreLoggedAtTheClocksTime) {
  orvanta::testing::TempFolder folder;
  std::vector<std::string> status;
  ServiceOptions options;
  options.folder = folder.Path();
  options.poster = [](std::int64_t, const platform::BusMessage&) { return true; };
  options.status = [&status](const std::string& line) { status.push_back(line); };
  options.clock = platform::FixedClock(shoplink::testing::At(2026, 12, 13, 9, 30));
  {
    BridgeService service(options);
    EXPECT_TRUE(service.Standalone());
  }
  // The log file is named after the clock's year and month and holds GBK bytes, which are
  // converted before searching.
  const auto bytes = platform::ReadFile(folder.Path() / "log" / "TAVO202612.log");
  ASSERT_TRUE(bytes);
  const std::string log = text::GbkToUtf8(*bytes);
  for (const char* line :
       {"2026-12-13 09:30:00 非后台调用，独立运行模式！\r\n",
        "2026-12-13 09:30:00 　启动! 17001\r\n", "2026-12-13 09:30:00 　关闭! 17001\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // Only the standalone notice reaches the status callback; the start and close lines go to the
  // log alone.
  EXPECT_EQ(status, std::vector<std::string>{"非后台调用，独立运行模式！"});
}

}  // namespace
}  // namespace orvanta::shoplink::service
