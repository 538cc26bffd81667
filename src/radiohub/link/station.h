#pragma once
// The station table: one record per base station (a serial port) with the handsets registered to
// it. Text is GBK.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "radiohub/link/frame_receiver.h"

namespace orvanta::radiohub::link {

// One handset.
struct TDcjXx {
  std::string MachineNo;                 // handset number, at most three characters ("201")
  std::string EmployeeNo;                // waiter logged in on this handset, empty when none
  std::string EmployeeName;              // that waiter's name
  char LoggedIn = '0';                   // '1' after a successful login
  std::vector<std::string> Pages;        // the current answer, packets of at most 50 bytes
  std::size_t NextPage = 0;              // index of the next packet to send (= packets sent)
  std::uint8_t AnswerCode = 0;           // request code the answer packets carry
  std::uint8_t CurrentCode = 0;          // code of the last frame received, or what the poll set
  int PendingMessages = 0;               // short messages waiting for this handset
  double LoginTick = 0;                  // ms tick of the last login change
  double RequestTick = 0;                // ms tick of the last request (duplicate check)
  std::string CachedRequest;             // code byte and data of the last request (duplicate check)
  std::string HeaderLine;                // first line of the last T-file written for this handset
  std::deque<std::string> MessageQueue;  // ready message frames waiting for delivery
  std::size_t RecordLength = 0;          // data length of the final packet of the last request

  // The address on the wire: the numeric value of MachineNo (0 when it is no number 1..253).
  std::uint8_t Number() const;
};

// One base station on one serial port.
struct TMComDcj {
  std::string PortName;          // as configured, "Com1"
  std::vector<TDcjXx> Handsets;  // in the order of the handset file
  bool Open = false;             // the shell has the port open
  std::uint8_t State = 0;        // 0 receiving, 1 waiting for a confirmation
  std::size_t CurHandset = 0;    // whose turn it is
  FrameReceiver RxBuffer;        // frame being received
  std::string Assembled;         // data of the request packets received so far
  int PacketCount = 0;           // request packets accepted so far
  int RetryCount = 0;            // retries spent on the current exchange
  std::string LastFrame;         // last frame written to the port
  double LastActivity = 0;       // ms tick of the last byte, or the end of the last send
  // Whether the frame awaiting confirmation is a packet of the handset's answer (a confirmation
  // then sends the next one); a start-up answer, a login result or a message is a single frame.
  bool AnswerInFlight = false;
  std::uint64_t FramesSent = 0;  // counts writes, so a handler can tell that it answered
};

// The number a handset text stands for: 1..253, else 0 (not addressable: 0x00 and 0xFF frame the
// wire and 254 addresses every handset in a download).
std::uint8_t HandsetNumber(const std::string& machineNo);

}  // namespace orvanta::radiohub::link
