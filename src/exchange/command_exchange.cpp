/*
 * Runs one command round trip. The T-file is written before the front desk is told; then the
 * worker waits and reads the R-file whether or not the answer came in time. With DEBUG,
 * AnswerFileFor may swap in a canned answer named by the command word, and both files are logged.
 */
#include "exchange/command_exchange.h"

#include <system_error>

#include "exchange/command_files.h"
#include "exchange/tfile_fields.h"
#include "platform/file_names.h"
#include "text/lines.h"

namespace orvanta::exchange {
namespace {

// The command word names a file, so only plain words may: anything with a separator, a dot or a
// blank could reach outside the txt folder.
bool IsPlainWord(std::string_view word) {
  // The length is capped at 32 bytes, and only ASCII letters, digits, underscore and hyphen pass.
  if (word.empty() || word.size() > 32) return false;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

CommandExchange::CommandExchange(ExchangeOptions options, FrontDeskChannel& frontDesk,
                                 FileTextLogger debugLog)
    : options_(std::move(options)), frontDesk_(frontDesk), debugLog_(std::move(debugLog)) {}

std::filesystem::path CommandExchange::AnswerFileFor(std::string_view commandWord) const {
  if (options_.debug && IsPlainWord(commandWord)) {
    std::filesystem::path canned = platform::ResolveName(
        options_.programFolder, "txt\\" + std::string(commandWord) + "_R1.TXT");
    std::error_code ec;
    // The error_code form turns a failed check into false, which falls back to R1.TXT instead of
    // throwing.
    if (std::filesystem::is_regular_file(canned, ec)) return canned;
  }
  return platform::ResolveName(options_.programFolder, kAnswerFile);
}

ExchangeResult CommandExchange::Run(const std::vector<std::string>& commandLines,
                                    std::string_view commandWord) {
  WriteCommandFile(platform::ResolveName(options_.programFolder, kCommandFile), commandLines);
  if (options_.debug && debugLog_)
    debugLog_("----- T1.txt --------", TFileTextForLog(commandLines));

  frontDesk_.AnnounceCommand();
  const WaitOutcome wait = frontDesk_.AwaitAnswer(
      options_.autoReadR1 ? options_.bounds.deviceAutoRead : options_.bounds.device);
  ExchangeResult result;
  result.elapsed = wait.elapsed;
  result.answered = wait.answered;
  // Read even when wait.answered is false.
  result.answerFile = AnswerFileFor(commandWord);
  const std::string answer = ReadCommandFile(result.answerFile, kAnswerFile);
  if (options_.debug && debugLog_) {
    debugLog_(std::to_string(wait.elapsed.count()) + "ms ----- R1.txt -------- ", answer);
  }
  result.lines = text::SplitLinesCopy(answer);
  return result;
}

}  // namespace orvanta::exchange
