#pragma once
// One gateway under attack: a fresh copy of the demo restaurant in a temporary folder, on the
// caller's ports or free ones, with its own message bus, frontdesk-sim as the front desk starting
// the real waiterhub. It reads what the attack did to the gateway: resident memory (now and at its
// peak), bytes the gateway left in its program folder, and whether it still runs.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvanta::bench {

struct GatewayLaunch {
  std::filesystem::path bin;                    // folder holding waiterhub and frontdesk-sim
  std::filesystem::path demo;                   // the demo restaurant
  std::vector<std::string> gatewayArgs;         // after the front desk's handle (a watchdog handle)
  int port = 0;                                 // the device port (TCP and UDP); 0: a free one
  int discoveryPort = 0;                        // where discovery replies go; 0: a free one
  std::map<std::string, std::string> settings;  // more keys of radaru.ini set (PAYURL, ...)
};

class GatewayProcess {
 public:
  explicit GatewayProcess(const GatewayLaunch& launch);
  ~GatewayProcess();
  GatewayProcess(const GatewayProcess&) = delete;
  GatewayProcess& operator=(const GatewayProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return gateway_; }
  const std::filesystem::path& Home() const { return home_; }

  bool Alive() const;
  double RssMb() const;      // VmRSS
  double PeakRssMb() const;  // VmHWM: the most it ever held
  // Bytes of every file in the program folder, and how many files there are.
  std::uintmax_t FolderBytes() const;
  std::size_t FolderFiles() const;
  // Bytes of the daily logs (log/), and of the devices' own logs ("*.log*" in the folder itself).
  std::uintmax_t LogFolderBytes() const;
  std::uintmax_t DeviceLogBytes() const;
  // Standard output of frontdesk-sim and of the headless gateway (its status log), kept beside
  // the program folder.
  std::uintmax_t OutputBytes() const;
  // frontdesk-sim stopped (SIGSTOP) stands for a front desk that takes its time to answer.
  void PauseFrontDesk();
  void ResumeFrontDesk();
  // Lines of frontdesk-sim's output that report a command it answered.
  std::size_t FrontDeskCommands(const std::string& code) const;

 private:
  std::filesystem::path OutputPath() const;

  std::filesystem::path home_;
  int port_ = 0;
  pid_t frontDesk_ = -1;
  pid_t gateway_ = -1;
};

}  // namespace orvanta::bench
