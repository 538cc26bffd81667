#pragma once
// The radio frames between the computer and the handsets behind a base station. Every frame starts
// with 0x00, ends with 0xFF and addresses one handset by its number N followed by 255 - N:
//   short frame    00 N ~N FF
//   control frame  00 N ~N C ~C FF
//   data frame     00 N ~N C ~C L count number data... checksum FF
// where L counts the bytes from the packet count up to the checksum and the checksum is the sum of
// those L bytes mod 128, plus 1. 0x00 never occurs inside a frame (it restarts reception), so
// numbers carried as single data bytes travel increased by 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::radiohub::link {

inline constexpr std::uint8_t kFrameStart = 0x00;
inline constexpr std::uint8_t kFrameEnd = 0xFF;
// The code a parsed short frame reports.
inline constexpr std::uint8_t kShortFrameCode = 0xFF;
// Codes a handset may send: 1..4 steer the link, 5..200 are requests.
inline constexpr std::uint8_t kMaxHandsetCode = 200;

// Link codes. From the computer: 1 packet received, send the next; 2 resend the last packet;
// 3 a poll that announces waiting messages. From a handset: 1 packet received; 2 resend;
// 3 previous screen; 4 next screen.
inline constexpr std::uint8_t kCodeConfirm = 1;
inline constexpr std::uint8_t kCodeResend = 2;
inline constexpr std::uint8_t kCodeMessagesWaiting = 3;
inline constexpr std::uint8_t kCodePreviousScreen = 3;
inline constexpr std::uint8_t kCodeNextScreen = 4;

// The largest data of one data frame: L is one byte and counts the two packet bytes.
inline constexpr std::size_t kMaxFrameData = 255 - 2;

// (sum of the bytes) mod 128, plus 1: always 1..128, never 0x00 or 0xFF.
std::uint8_t Checksum(std::string_view bytes);

// A poll when `code` is 0, else a control frame with that code.
std::string BuildShortFrame(std::uint8_t handset, std::uint8_t code = 0);

// A data frame carrying one packet of a message: `packetCount` packets in all, this one numbered
// `packetNumber` from 1. `data` must hold at most kMaxFrameData bytes (std::length_error).
std::string BuildDataFrame(std::uint8_t handset, std::uint8_t code, std::uint8_t packetCount,
                           std::uint8_t packetNumber, std::string_view data);

enum class FrameKind { kShort, kControl, kData };

struct ParsedFrame {
  bool ok = false;
  FrameKind kind = FrameKind::kShort;
  std::uint8_t code = kShortFrameCode;  // kShortFrameCode for a short frame
  // Data frame: the L bytes (packet count, packet number, data). Control frame: the single byte
  // 0xFF. Short frame: empty.
  std::string payload;

  std::uint8_t PacketCount() const { return std::uint8_t(payload[0]); }
  std::uint8_t PacketNumber() const { return std::uint8_t(payload[1]); }
  std::string_view Data() const { return std::string_view(payload).substr(2); }
};

// Checks a received frame addressed to (or sent by) handset `handset`: start byte, address and its
// complement, a code of 1..200 (or the end byte of a short frame) and its complement, then either
// the end byte (control frame) or a length that matches, a checksum that matches and the end byte.
// Anything else is not ok. A data frame must carry its two packet bytes (L >= 2).
ParsedFrame ParseFrame(std::uint8_t handset, std::string_view frame);

// The handset number a frame carries (its second byte) when both address bytes are there and agree.
bool FrameAddress(std::string_view frame, std::uint8_t* handset);

// One line of the frame log: every byte as two upper-case hex digits, a blank, the label
// ("Tx" or "Rx" and the port name).
std::string FrameLogLine(std::string_view frame, std::string_view label);

}  // namespace orvanta::radiohub::link
