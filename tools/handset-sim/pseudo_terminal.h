#pragma once
// A pseudo-terminal pair standing in for the serial line to a base station: radiohub opens the
// device side (its path), the simulator reads and writes the controlling side. The simulator
// keeps the device side open itself, set raw, so the line stays up while radiohub reconnects.
#include <string>

namespace orvanta::handsetsim {

class PseudoTerminal {
 public:
  // Throws std::runtime_error when the system has none to give.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int Fd() const { return master_; }  // non-blocking
  const std::string& DevicePath() const { return path_; }
  // Writes all of `bytes` (waiting briefly when the line is full); false when the line is gone.
  bool Write(const std::string& bytes);

 private:
  int master_ = -1;
  int device_ = -1;
  std::string path_;
};

}  // namespace orvanta::handsetsim
