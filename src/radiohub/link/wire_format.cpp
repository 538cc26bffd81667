/*
 * Encodes and checks the frames described in the header. PutAddress writes the start byte and the
 * address pair. BuildShortFrame and BuildDataFrame append code, length, packet bytes and checksum
 * around it. ParseFrame walks the same layout back and marks the frame ok only when every byte
 * agrees. FrameLogLine renders a frame as hex text for the frame log.
 */
#include "radiohub/link/wire_format.h"

#include <stdexcept>

namespace orvanta::radiohub::link {
namespace {

std::uint8_t Byte(std::string_view bytes, std::size_t i) { return std::uint8_t(bytes[i]); }

void PutAddress(std::string& frame, std::uint8_t handset) {
  frame.push_back(char(kFrameStart));
  frame.push_back(char(handset));
  // The complement lets the receiver reject a corrupted address: handset 5 is written as 05 FA.
  frame.push_back(char(255 - handset));
}

}  // namespace

std::uint8_t Checksum(std::string_view bytes) {
  unsigned sum = 0;
  for (char c : bytes) sum += std::uint8_t(c);
  // For the bytes 1, 1 and 65, the sum 67 gives 67 % 128 + 1 = 68, always within 1..128.
  return std::uint8_t(sum % 128 + 1);
}

std::string BuildShortFrame(std::uint8_t handset, std::uint8_t code) {
  std::string frame;
  PutAddress(frame, handset);
  if (code != 0) {
    frame.push_back(char(code));
    frame.push_back(char(255 - code));
  }
  frame.push_back(char(kFrameEnd));
  return frame;
}

std::string BuildDataFrame(std::uint8_t handset, std::uint8_t code, std::uint8_t packetCount,
                           std::uint8_t packetNumber, std::string_view data) {
  if (data.size() > kMaxFrameData) throw std::length_error("radio frame data too long");
  std::string frame;
  frame.reserve(data.size() + 10);
  PutAddress(frame, handset);
  frame.push_back(char(code));
  frame.push_back(char(255 - code));
  // L counts the packet bytes and data, so 30 data bytes give L = 32; the checksum covers exactly
  // these L bytes, starting at `counted`.
  frame.push_back(char(data.size() + 2));
  const std::size_t counted = frame.size();
  frame.push_back(char(packetCount));
  frame.push_back(char(packetNumber));
  frame.append(data);
  frame.push_back(char(Checksum(std::string_view(frame).substr(counted))));
  frame.push_back(char(kFrameEnd));
  return frame;
}

ParsedFrame ParseFrame(std::uint8_t handset, std::string_view frame) {
  ParsedFrame result;
  if (frame.size() < 4 || Byte(frame, 0) != kFrameStart || Byte(frame, 1) != handset ||
      Byte(frame, 2) != 255 - handset) {
    return result;
  }
  const std::uint8_t code = Byte(frame, 3);
  // An end byte in the code position marks a short frame; it carries code kShortFrameCode and an
  // empty payload.
  if (code == kFrameEnd) {
    result.ok = true;
    result.kind = FrameKind::kShort;
    return result;
  }
  if (code < 1 || code > kMaxHandsetCode) return result;
  if (frame.size() < 6 || Byte(frame, 4) != 255 - code) return result;
  result.code = code;
  const std::string_view rest = frame.substr(5);
  // Any frame from here on must end with the end byte; for the shortest accepted control frame,
  // rest is just that byte.
  if (Byte(rest, rest.size() - 1) != kFrameEnd) return result;
  if (Byte(rest, 0) == kFrameEnd) {
    // A control frame is exactly its end byte here; anything after it is not a frame.
    if (rest.size() != 1) return result;
    result.ok = true;
    result.kind = FrameKind::kControl;
    result.payload.assign(1, char(kFrameEnd));
    return result;
  }
  const std::size_t length = Byte(rest, 0);
  // rest holds L, the L counted bytes, the checksum and the end byte, so 3 data bytes give L = 5
  // and rest.size() = 8.
  if (length < 2 || rest.size() != length + 3) return result;
  const std::string_view counted = rest.substr(1, length);
  // The checksum sits right after the counted bytes, at rest[length + 1].
  if (Checksum(counted) != Byte(rest, length + 1)) return result;
  result.ok = true;
  result.kind = FrameKind::kData;
  result.payload.assign(counted);
  return result;
}

bool FrameAddress(std::string_view frame, std::uint8_t* handset) {
  if (frame.size() < 3 || Byte(frame, 0) != kFrameStart) return false;
  // Only the address pair is checked here, not the code, length or checksum.
  if (Byte(frame, 2) != 255 - Byte(frame, 1)) return false;
  *handset = Byte(frame, 1);
  return true;
}

std::string FrameLogLine(std::string_view frame, std::string_view label) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(frame.size() * 2 + 1 + label.size());
  for (char c : frame) {
    line.push_back(kHex[std::uint8_t(c) >> 4]);
    line.push_back(kHex[std::uint8_t(c) & 15]);
  }
  line.push_back(' ');
  line.append(label);
  return line;
}

}  // namespace orvanta::radiohub::link
