/*
 * Lays out answer text for a handset's screen. WrapRows keeps double-byte characters inside
 * 20-byte rows, BuildAnswerPackets pads lines to whole rows and cuts packets as its buffer fills,
 * TextPackets does the same for a single text, and WireSafeText blanks bytes that would break a
 * frame.
 */
#include "radiohub/link/answer_layout.h"

#include "text/gbk_char.h"

#include "text/gbk_char.h"

namespace orvanta::radiohub::link {
namespace {

// Cuts whole 50-byte packets off the front of the buffer, and with `all` also the short remainder;
// bytes left over wait for the next line.
void CutPackets(std::string& buffer, bool all, std::vector<std::string>& packets) {
  std::size_t at = 0;
  while (packets.size() < kMaxAnswerPackets &&
         (buffer.size() - at >= kPacketBytes || (all && at < buffer.size()))) {
    packets.push_back(buffer.substr(at, kPacketBytes));
    at += std::min(kPacketBytes, buffer.size() - at);
  }
  buffer.erase(0, at);
}

}  // namespace

std::string WrapRows(std::string_view text) {
  std::string out(text);
  // When byte 19 of a row starts a double-byte character, the walk reaches 21 and a blank goes in
  // at 19. The string grows by one, and later rows are measured on the grown string.
  for (std::size_t rowStart = 0; rowStart + kRowBytes <= out.size(); rowStart += kRowBytes) {
    const std::size_t rowEnd = rowStart + kRowBytes;
    std::size_t at = rowStart;
    while (at < rowEnd) at += text::GbkCharLength(out, at);
    // A double-byte character across the row's end moves to the next row.
    if (at > rowEnd) out.insert(rowEnd - 1, 1, ' ');
  }
  return out;
}

std::vector<std::string> BuildAnswerPackets(const std::vector<std::string>& lines) {
  std::vector<std::string> packets;
  std::string buffer;
  for (std::size_t i = 0; i < lines.size() && packets.size() < kMaxAnswerPackets; ++i) {
    const std::string& line = lines[i];
    if (line.size() <= kRowBytes) {
      buffer += line;
      buffer.append(kRowBytes - line.size(), ' ');
    } else {
      const std::string wrapped = WrapRows(line);
      buffer += wrapped;
      // Pads to whole rows: 45 wrapped bytes get 15 blanks.
      buffer.append((kRowBytes - wrapped.size() % kRowBytes) % kRowBytes, ' ');
    }
    // The short remainder is flushed only after the last line.
    CutPackets(buffer, i + 1 == lines.size(), packets);
  }
  return packets;
}

std::vector<std::string> TextPackets(std::string_view text) {
  std::vector<std::string> packets;
  std::string buffer = WrapRows(text);
  CutPackets(buffer, true, packets);
  return packets;
}

std::string WireSafeText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0xFF) c = ' ';
  }
  return out;
}

}  // namespace orvanta::radiohub::link
