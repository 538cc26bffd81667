/*
 * Relays an order file from another program to the front desk and copies the answer back. The
 * order is read, written as the command file and deleted. The front desk is then told and awaited,
 * and the answer file is read and saved as the relay answer file. The options, the channel and the
 * logger are fixed at construction.
 */
#include "exchange/t0_relay.h"

#include <system_error>

#include "exchange/command_files.h"
#include "platform/file_names.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::exchange {

T0Relay::T0Relay(ExchangeOptions options, FrontDeskChannel& frontDesk, FileTextLogger debugLog)
    : options_(std::move(options)), frontDesk_(frontDesk), debugLog_(std::move(debugLog)) {}

bool T0Relay::Pending() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(
      platform::ResolveName(options_.programFolder, kRelayOrderFile), ec);
}

std::optional<RelayResult> T0Relay::Run() {
  if (!Pending()) return std::nullopt;
  const std::filesystem::path orderFile =
      platform::ResolveName(options_.programFolder, kRelayOrderFile);
  const std::vector<std::string> order =
      text::SplitLinesCopy(ReadCommandFile(orderFile, kRelayOrderFile));
  WriteCommandFile(platform::ResolveName(options_.programFolder, kCommandFile), order);
  std::error_code ec;
  // Removed only after T1.TXT is written; a failure becomes an ExchangeError naming the order
  // file, with the command file already in place.
  std::filesystem::remove(orderFile, ec);
  if (ec) {
    throw ExchangeError(text::Utf8ToGbk("无法删除") + std::string(kRelayOrderFile) + ": " +
                        ec.message());
  }
  if (options_.debug && debugLog_) debugLog_("----- T0.txt --------", text::JoinLines(order));

  // The post's result is ignored: with no receiver the wait just runs to its bound.
  frontDesk_.AnnounceCommand();
  const WaitOutcome wait = frontDesk_.AwaitAnswer(
      options_.autoReadR1 ? options_.bounds.relayAutoRead : options_.bounds.relay);
  RelayResult result;
  result.elapsed = wait.elapsed;
  result.answered = wait.answered;
  // Read whether or not the answer came, so after a timeout R0.TXT gets whatever R1.TXT holds
  // then.
  const std::vector<std::string> answer = text::SplitLinesCopy(
      ReadCommandFile(platform::ResolveName(options_.programFolder, kAnswerFile), kAnswerFile));
  result.answerText = text::JoinLines(answer);
  WriteCommandFile(platform::ResolveName(options_.programFolder, kRelayAnswerFile), answer);
  if (options_.debug && debugLog_) {
    debugLog_(std::to_string(wait.elapsed.count()) + "ms ----- R0.txt -------- ",
              result.answerText);
  }
  return result;
}

}  // namespace orvanta::exchange
