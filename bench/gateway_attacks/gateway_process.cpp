#include "gateway_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "driven_process.h"
#include "loopback.h"
#include "platform/files.h"

namespace orvanta::bench {
namespace {

// The settings line `key=...` of radaru.ini set to `value` (the file is GBK; the keys are ASCII).
void SetSetting(const std::filesystem::path& ini, const std::string& key,
                const std::string& value) {
  std::string text = platform::ReadFileOrThrow(ini);
  const std::regex line("(^|\n)" + key + "=[^\r\n]*");
  text = std::regex_replace(text, line, "$1" + key + "=" + value);
  platform::WriteFileAtomically(ini, text);
}

}  // namespace

GatewayProcess::GatewayProcess(const GatewayLaunch& launch) {
  char pattern[] = "/tmp/orvanta-attack.XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  std::filesystem::copy(launch.demo, home_, std::filesystem::copy_options::recursive);
  port_ = launch.port > 0 ? launch.port : e2e::FreeTcpAndUdpPort();
  SetSetting(home_ / "radaru.ini", "PORT", std::to_string(port_));
  SetSetting(
      home_ / "radaru.ini", "DISCOVERYPORT",
      std::to_string(launch.discoveryPort > 0 ? launch.discoveryPort : e2e::FreeTcpAndUdpPort()));
  for (const auto& [key, value] : launch.settings) SetSetting(home_ / "radaru.ini", key, value);
  const std::string bus = (home_ / "bus").string();
  ::setenv("ORVANTA_BUS", bus.c_str(), 1);

  const std::string output = OutputPath();
  std::vector<std::string> args = {
      (launch.bin / "frontdesk-sim").string(), "--home", home_.string(), "--gateway",
      (launch.bin / "waiterhub").string(),     "--quiet"};
  if (!launch.gatewayArgs.empty()) {
    args.push_back("--");
    args.insert(args.end(), launch.gatewayArgs.begin(), launch.gatewayArgs.end());
  }
  frontDesk_ = SpawnWithOutput(args, output);
  if (frontDesk_ < 0) throw std::runtime_error("cannot start frontdesk-sim");

  // frontdesk-sim names the gateway's process when it starts it.
  const std::regex started(R"(started gateway .* \(process (\d+)\))");
  for (int i = 0; i < 400 && (gateway_ < 0 || !e2e::AcceptsConnections(port_)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::smatch m;
    const std::string out = platform::ReadFile(output).value_or("");
    if (gateway_ < 0 && std::regex_search(out, m, started)) gateway_ = std::stoi(m[1]);
  }
  if (gateway_ < 0 || !e2e::AcceptsConnections(port_))
    throw std::runtime_error("the gateway did not start");
}

GatewayProcess::~GatewayProcess() {
  ResumeFrontDesk();
  StopChild(frontDesk_);
  if (Alive()) ::kill(gateway_, SIGKILL);
  std::error_code ec;
  if (std::getenv("ATTACK_KEEP")) return;
  std::filesystem::remove_all(home_, ec);
  std::filesystem::remove(OutputPath(), ec);
}

// A gateway that ended is reaped by frontdesk-sim; until then it shows as a zombie.
bool GatewayProcess::Alive() const { return Running(gateway_); }

double GatewayProcess::RssMb() const { return StatusMb(gateway_, "VmRSS"); }
double GatewayProcess::PeakRssMb() const { return StatusMb(gateway_, "VmHWM"); }

std::filesystem::path GatewayProcess::OutputPath() const { return home_.string() + ".out"; }

std::uintmax_t GatewayProcess::OutputBytes() const {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(OutputPath(), ec);
  return ec ? 0 : bytes;
}

std::uintmax_t GatewayProcess::FolderBytes() const {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) bytes += it->file_size(ec);
  }
  return bytes;
}

std::uintmax_t GatewayProcess::LogFolderBytes() const {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(home_ / "log", ec);
       it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) bytes += it->file_size(ec);
  }
  return bytes;
}

std::uintmax_t GatewayProcess::DeviceLogBytes() const {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(home_, ec);
       it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) &&
        it->path().filename().string().find(".log") != std::string::npos) {
      bytes += it->file_size(ec);
    }
  }
  return bytes;
}

std::size_t GatewayProcess::FolderFiles() const {
  std::size_t files = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) ++files;
  }
  return files;
}

void GatewayProcess::PauseFrontDesk() { ::kill(frontDesk_, SIGSTOP); }
void GatewayProcess::ResumeFrontDesk() { ::kill(frontDesk_, SIGCONT); }

std::size_t GatewayProcess::FrontDeskCommands(const std::string& code) const {
  const std::string out = platform::ReadFile(OutputPath()).value_or("");
  const std::string mark = "answered " + code;
  std::size_t count = 0;
  for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace orvanta::bench
