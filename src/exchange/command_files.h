#pragma once
// The command files shared with the front desk in the txt folder: names, reading (with the
// UTF-16 answers some front-desk versions write) and writing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::exchange {

inline constexpr std::string_view kCommandFile = "TXT\\T1.TXT";
inline constexpr std::string_view kAnswerFile = "TXT\\R1.TXT";
inline constexpr std::string_view kRelayOrderFile = "txt\\t0.txt";
inline constexpr std::string_view kRelayAnswerFile = "TXT\\R0.TXT";

// An answer or order file larger than this is refused rather than held in memory: front-desk
// answers are a few kilobytes, a bill with hundreds of lines well under a megabyte.
inline constexpr std::uintmax_t kMaxCommandFileBytes = std::uintmax_t{8} << 20;

// A missing, unreadable or oversized command file. The message is GBK.
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's text in GBK. A file whose first byte is 0xFF is UTF-16LE with a byte-order mark:
// the mark is dropped and the rest converted. Throws ExchangeError naming `shownName`.
std::string ReadCommandFile(const std::filesystem::path& path, std::string_view shownName);

// Each line followed by CR LF, written to a temporary file and renamed into place, so the front
// desk never reads half a command.
void WriteCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace orvanta::exchange
