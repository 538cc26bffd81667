#pragma once
// A running gateway for end-to-end tests: per test a copy of the demo restaurant as program folder
// (its own ports, found free at run time), its own message bus directory, frontdesk-sim standing in
// for the front desk and starting the real waiterhub, and devices talking to it over loopback,
// either as the devclient program or through devclient's DeviceConnection.
//
// Tests of more commands build on it: StartGateway() with the settings and files they need, then
// Ask() a connection for the answer of a request and read its fields.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "device_connection.h"
#include "device_request.h"
#include "support/temp_folder.h"
#include "wait_until.h"

namespace orvanta::e2e {

using namespace std::chrono_literals;

struct GatewayOptions {
  // REVUDAD keys written into the copy's radaru.ini (PORT and DISCOVERYPORT are set by the
  // fixture unless given here).
  std::map<std::string, std::string> settings{};
  // Runs on the program folder before the gateway starts: canned answers, registry rows, ...
  std::function<void(const std::filesystem::path& home)> prepare{};
  // Arguments of the gateway after the front desk's handle (a watchdog handle).
  std::vector<std::string> gatewayArguments{};
};

// A device answer, parsed. The fields of interest are in Data().
struct DeviceAnswer {
  std::string bytes;  // as received, terminator included
  std::string text;   // UTF-8, without the wire terminator
  pugi::xml_document doc;
  bool parsed = false;

  pugi::xml_node Root() const { return doc.document_element(); }
  pugi::xml_node Data() const { return Root().child("data"); }
  // The text of a child of the data element (UTF-8); empty when missing.
  std::string Field(const char* name) const { return Data().child_value(name); }
  bool IsError() const { return Field("error") == "errorflag"; }
};

// Parses an answer as the gateway wrote it (for a UTF-16 request when `utf16`).
DeviceAnswer ParseAnswer(std::string bytes, bool utf16);

// Adds a device to the registry file of a program folder (account 0) before the gateway starts:
// number `id`, and `name` when given (else the number in four digits, as a new device gets).
void RegisterDevice(const std::filesystem::path& home, const std::string& uid, int id,
                    const std::string& name = {});

class GatewayTest : public ::testing::Test {
 protected:
  // Generous bounds that a passing test never reaches; they only keep a broken one from hanging.
  static constexpr std::chrono::milliseconds kStartBound = 15s;
  static constexpr std::chrono::milliseconds kAnswerBound = 5s;
  static constexpr std::chrono::milliseconds kStopBound = 10s;

  void TearDown() override;

  // Copies the demo, applies `options`, starts frontdesk-sim with the gateway and waits until the
  // gateway accepts devices. Fails the test (fatally) when it does not come up.
  void StartGateway(const GatewayOptions& options = {});
  // The same without waiting for the gateway to accept devices.
  void LaunchGateway(const GatewayOptions& options = {});
  // True once frontdesk-sim has ended by itself (it ends when its gateway does).
  bool FrontDeskEnded(std::chrono::milliseconds bound) { return frontDesk_->WaitFor(bound); }
  // SIGINT to frontdesk-sim, which closes the gateway with WM_CLOSE. True when both ended by
  // themselves within the bound; whatever is left is killed in any case.
  bool StopGateway();
  std::optional<int> FrontDeskExitCode() const { return frontDeskExit_; }
  // A signal to frontdesk-sim: SIGSTOP holds every front-desk answer back, SIGCONT lets them go.
  void SignalFrontDesk(int signal) { frontDesk_->Signal(signal); }

  const std::filesystem::path& Home() const { return home_; }
  int Port() const { return port_; }
  int DiscoveryPort() const { return discoveryPort_; }
  // Every daily log of the program folder, GBK (a test may run across midnight), once the
  // gateway's background writer has written what it holds (the files stop growing).
  std::string DailyLog() const;
  // Standard output of frontdesk-sim and of the headless gateway it started (they share it),
  // UTF-8.
  std::string ProcessOutput() const;

  // The devclient program against this gateway, with `args` after --port.
  RunResult RunDevclient(const std::vector<std::string>& args,
                         std::chrono::milliseconds bound = 10s);

  // A device connection to the gateway.
  std::unique_ptr<devclient::DeviceConnection> Connect();
  // A request with positional fields.
  static devclient::DeviceRequest Request(const std::string& cmd,
                                          const std::vector<std::string>& fields = {},
                                          const std::string& uid = "E2E0000001");
  // A request from field words as devclient's scripts write them: "value" (positional),
  // "name=value", "name=(a,b,c)" (a group), "name[k=v]" (a list row). Fails the test for a word
  // it cannot read.
  static devclient::DeviceRequest RequestFromWords(const std::string& cmd,
                                                   const std::vector<std::string>& words,
                                                   const std::string& uid = "E2E0000001");
  // Sends the request and reads its answer (test failure when none comes).
  DeviceAnswer Ask(devclient::DeviceConnection& connection, const devclient::DeviceRequest& request,
                   devclient::Encoding encoding = devclient::Encoding::Gbk);
  // Reads the next answer; nullopt when none came in the bound (`closed` tells whether the gateway
  // closed the connection).
  std::optional<DeviceAnswer> ReadAnswer(devclient::DeviceConnection& connection, bool utf16,
                                         bool* closed = nullptr,
                                         std::chrono::milliseconds bound = kAnswerBound);

 private:
  std::map<std::string, std::string> ChildEnvironment() const;
  std::string DailyLogNow() const;

  orvanta::testing::TempFolder scratch_;  // program folder, bus directory, process output
  std::filesystem::path home_;
  std::filesystem::path bus_;
  int port_ = 0;
  int discoveryPort_ = 0;
  std::unique_ptr<ChildProcess> frontDesk_;
  std::optional<int> frontDeskExit_;
};

}  // namespace orvanta::e2e
