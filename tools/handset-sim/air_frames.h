#pragma once
// The radio frames as a handset sees them, written for the simulator on its own:
//   poll / empty reply  00 N (255-N) FF
//   control             00 N (255-N) C (255-C) FF
//   data                00 N (255-N) C (255-C) L total seq data... sum FF
// L = 2 + data bytes; sum = ((total + seq + data bytes) mod 128) + 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::handsetsim {

std::string EmptyFrame(int handset);
std::string ControlFrame(int handset, int code);
std::string DataFrame(int handset, int code, int total, int seq, std::string_view data);

struct AirFrame {
  enum class Kind { kEmpty, kControl, kData } kind = Kind::kEmpty;
  int handset = 0;
  int code = 0;       // 0 for an empty frame
  int total = 0;      // data frames: packets in the message
  int seq = 0;        // data frames: this packet's number from 1
  std::string data;   // data frames: the bytes after total and seq
  bool sumOk = true;  // data frames: the check byte matched
};

// Reads one whole frame (start to end byte). nullopt when its shape is wrong: bad complements,
// a length that does not match, a missing end. A data frame with a wrong check byte is returned
// with sumOk false, so the handset can ask for it again.
std::optional<AirFrame> ReadFrame(std::string_view frame);

// Cuts a byte stream into frames: a 00 byte starts one (dropping an unfinished one), FF ends it,
// bytes outside a frame are ignored.
class FrameCutter {
 public:
  // The frame completed by this byte, if any.
  std::optional<std::string> Push(char byte);

 private:
  std::string partial_;
  bool inFrame_ = false;
};

}  // namespace orvanta::handsetsim
