/*
 * Carries one command through the front desk's file exchange. Send removes any old answer, writes
 * the request file, has the channel announce it and wait up to `bound`, then reads and removes the
 * answer, logging each stage. LeftBehindFor works out, after a restart, where the previous request
 * was left. It compares the request file with that request and waits out the rest of `bound` for
 * an answer.
 */
#include "shoplink/client/front_desk_sender.h"

#include <thread>

#include "exchange/command_files.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::shoplink::client {
namespace {

constexpr char kRequestFile[] = "txt\\T1.txt";
constexpr char kAnswerFile[] = "txt\\R1.txt";

}  // namespace

std::string FrontDeskSender::RequestText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

FrontDeskSender::LeftBehind FrontDeskSender::LeftBehindFor(std::string_view request) const {
  LeftBehind left;
  const auto sent = platform::ReadFile(platform::ResolveName(folder_, kRequestFile));
  if (!sent || text::SplitLinesCopy(*sent) != text::SplitLinesCopy(request)) return left;
  left.state = LeftBehind::kUnanswered;
  std::error_code ec;
  const auto written =
      std::filesystem::last_write_time(platform::ResolveName(folder_, kRequestFile), ec);
  // When the write time cannot be read there is no wait, and the answer file is checked once.
  const auto waitEnd = ec ? std::filesystem::file_time_type::clock::now() : written + bound;
  // Resolved again each round: the front desk may write the name in another case.
  auto answerFile = platform::ResolveName(folder_, kAnswerFile);
  while (!std::filesystem::exists(answerFile, ec) &&
         std::filesystem::file_time_type::clock::now() < waitEnd) {
    std::this_thread::sleep_for(kWaitRound);
    answerFile = platform::ResolveName(folder_, kAnswerFile);
  }
  try {
    const std::string answer = exchange::ReadCommandFile(answerFile, "R1.txt");
    left.answer = text::SplitLinesCopy(answer);
    left.state = LeftBehind::kAnswered;
  } catch (const std::exception&) {
  }
  return left;
}

FrontDeskSender::FrontDeskSender(std::filesystem::path programFolder,
                                 exchange::FrontDeskChannel& desk, const store::ShopLog& log)
    : folder_(std::move(programFolder)), desk_(desk), log_(log) {}

bool FrontDeskSender::Send(
    std::vector<std::string>& lines, const std::function<void(const std::string& request)>& written,
    const std::function<void(const std::vector<std::string>& answer)>& answered) {
  const auto answerFile = platform::ResolveName(folder_, kAnswerFile);
  std::error_code ec;
  // Removing the old answer first means any answer file found later is for this request; a failed
  // removal is ignored.
  std::filesystem::remove(answerFile, ec);
  try {
    exchange::WriteCommandFile(platform::ResolveName(folder_, kRequestFile), lines);
  } catch (const std::exception& e) {
    log_.WriteLog(std::string("写入T1.txt错误 ") + store::ForLog(text::GbkToUtf8(e.what())));
    return false;
  }
  log_.WriteLog("-----------T1.txt----------\r\n" + text::GbkToUtf8(RequestText(lines)));
  // The request text is rebuilt from `lines`, the same text LeftBehindFor later compares with the
  // file.
  if (written) written(RequestText(lines));
  desk_.AnnounceCommand();
  const auto outcome = desk_.AwaitAnswer(bound);
  if (!outcome.answered) {
    log_.WriteLog("读取R1.txt超时");
    return false;
  }
  // Rounds the wait up to whole 50 ms rounds, at least one: an elapsed count of 120 gives (120 +
  // 49) / 50 = 3 rounds, logged as 150ms.
  const long long rounds = std::max<long long>(
      1, (outcome.elapsed.count() + kWaitRound.count() - 1) / kWaitRound.count());
  try {
    const std::string text =
        exchange::ReadCommandFile(platform::ResolveName(folder_, kAnswerFile), "R1.txt");
    lines = text::SplitLinesCopy(text);
    if (answered) answered(lines);
    std::filesystem::remove(platform::ResolveName(folder_, kAnswerFile), ec);
    log_.WriteLog(std::to_string(rounds * kWaitRound.count()) +
                  "ms-----------R1.txt----------\r\n" + text::GbkToUtf8(text));
    return true;
  } catch (const std::exception&) {
    log_.WriteLog("读取R1.txt错误");
    lines.clear();
    return false;
  }
}

}  // namespace orvanta::shoplink::client
