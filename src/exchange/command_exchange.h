#pragma once
// One round trip with the front desk for a device request: write TXT\T1.TXT, post message 1280,
// wait for the answer message (or the bound), read the R-file. Runs on the gateway's one worker,
// so exchanges never overlap.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_options.h"
#include "exchange/front_desk_channel.h"

namespace orvanta::exchange {

struct ExchangeResult {
  std::vector<std::string> lines;        // the R-file's lines (GBK), for ReturnXml
  std::chrono::milliseconds elapsed{0};  // time spent waiting for the front desk
  bool answered = false;                 // the answer message came before the bound
  std::filesystem::path answerFile;      // the R-file that was read
};

class CommandExchange {
 public:
  CommandExchange(ExchangeOptions options, FrontDeskChannel& frontDesk,
                  FileTextLogger debugLog = {});

  // `commandLines` are the T-file lines (header first, GBK); `commandWord` is the device's
  // decoded command word, which with DEBUG picks a canned "txt\<word>_R1.TXT" when one exists.
  // A stale R-file from an earlier exchange is returned as it is (the code check rejects it).
  // Throws ExchangeError when the T-file cannot be written or the R-file is missing, unreadable
  // or too large; the caller logs ",数据处理错误 ," and sends no answer.
  ExchangeResult Run(const std::vector<std::string>& commandLines, std::string_view commandWord);

  // The R-file an exchange for `commandWord` reads.
  std::filesystem::path AnswerFileFor(std::string_view commandWord) const;

 private:
  ExchangeOptions options_;
  FrontDeskChannel& frontDesk_;
  FileTextLogger debugLog_;
};

}  // namespace orvanta::exchange
