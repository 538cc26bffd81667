#pragma once
// platform-sim as a real process on a free loopback port, with its admin paths at hand: plant new
// orders, set faults and answers, read what the restaurant sent back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "e2e/child_process.h"
#include "net/http_client.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::testing {

class PlatformProcess {
 public:
  static constexpr char kStore[] = "S1";
  static constexpr char kKey[] = "K1";

  PlatformProcess() {
    const std::filesystem::path portFile = folder_.Path() / "port";
    child_ = std::make_unique<e2e::ChildProcess>(
        e2e::ChildOptions{{std::string(ORVANTA_BIN) + "/platform-sim", "--port", "0", "--port-file",
                           portFile.string(), "--store", kStore, "--key", kKey, "--quiet"},
                          {},
                          folder_.Path() / "platform-sim.out",
                          SIGKILL});
    for (int i = 0; i < 200 && !std::filesystem::exists(portFile); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    port_ = std::stoi(platform::ReadFile(portFile).value_or("0"));
    EXPECT_GT(port_, 0) << child_->Output();
  }

  std::string ApiUrl() const { return Base() + "/Api/"; }

  // POSTs a JSON body to an admin path ("/admin/new-orders", "/admin/fault", ...).
  void Post(const std::string& path, const std::string& body) const {
    net::HttpRequest request{Base() + path, {"Content-Type: application/json"}, Limits()};
    const net::HttpAnswer answer = net::HttpPost(request, body);
    ASSERT_TRUE(answer.Ok()) << path << ": " << answer.status << " " << answer.body;
  }
  void Post(const std::string& path, const nlohmann::json& body) const { Post(path, body.dump()); }

  nlohmann::json Records() const {
    const net::HttpAnswer answer = net::HttpGet({Base() + "/admin/records", {}, Limits()});
    return answer.Ok() ? nlohmann::json::parse(answer.body) : nlohmann::json();
  }

 private:
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  static net::HttpLimits Limits() {
    return {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000), 1u << 20};
  }

  orvanta::testing::TempFolder folder_;
  std::unique_ptr<e2e::ChildProcess> child_;
  int port_ = 0;
};

// A new order as the platform hands it out: dine-in at the table named `table` (empty: none),
// with one line of the dish `dish`.
inline nlohmann::json NewOrder(const std::string& id, int type = 0, const std::string& table = "",
                               const std::string& dish = "01001") {
  return {{"id", id},
          {"cust", "王小姐"},
          {"phone", "13800138000"},
          {"addr", type == 0 ? "" : "人民路8号"},
          {"type", type},
          {"table", table},
          {"pscount", "2"},
          {"time", "2026-12-13 12:05:00"},
          {"cfmcode", "005"},
          {"cfmuser", "陈静"},
          {"memo", "少辣"},
          {"state", 1},
          {"list",
           {{{"refid", dish},
             {"name", "宫保鸡丁"},
             {"price", "38"},
             {"qty", "2"},
             {"unit", "份"},
             {"memo", ""},
             {"amt", "76"}}}}};
}

}  // namespace orvanta::shoplink::testing
