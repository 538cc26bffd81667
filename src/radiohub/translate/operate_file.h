#pragma once
// The wait for the front desk's answer to a station's T-file (on the worker thread): the front
// desk posts message 1280 with the station's number when the R-file is written; the answer counts
// only when the R-file's first line is the T-file's header line.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radiohub/translate/worker_inbox.h"

namespace orvanta::radiohub::translate {

// An answer is a screen or a few for a handset; a larger file is refused instead of held.
inline constexpr std::size_t kMaxAnswerFileBytes = 1 << 20;

// The R-file's lines (GBK). A file whose first byte is 0xFF is UTF-16LE with a byte-order mark.
// nullopt when it is missing, unreadable or larger than kMaxAnswerFileBytes.
std::optional<std::vector<std::string>> ReadAnswerFile(const std::filesystem::path& path);

class TOperateFile {
 public:
  static constexpr std::chrono::milliseconds kAnswerBound{20000};

  explicit TOperateFile(WorkerInbox& inbox, std::chrono::milliseconds bound = kAnswerBound)
      : inbox_(inbox), bound_(bound) {}

  // Takes the worker's messages up to number 1280 until the answer comes or the bound passes: a
  // message 1280 whose lParam is 1..9 names a ready R-file, and `answerFile` (the station's
  // R-file) is read; a quit ends the wait; anything else is dropped. Messages numbered above 1280
  // stay queued. The R-file's lines when its first line equals `header` (letter case and trailing
  // blanks aside).
  std::optional<std::vector<std::string>> WaitAnswer(std::string_view header,
                                                     const std::filesystem::path& answerFile);

 private:
  WorkerInbox& inbox_;
  std::chrono::milliseconds bound_;
};

}  // namespace orvanta::radiohub::translate
