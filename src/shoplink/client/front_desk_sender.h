#pragma once
// shoplink's side of the command file exchange: write txt\T1.txt, post message 1280 (0, 1) to the
// front-desk window, wait for its 1280 back (301 rounds of 50 ms), read txt\R1.txt.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shoplink/store/shop_log.h"
#include "waiterhub/exchange/front_desk_channel.h"

namespace orvanta::shoplink::client {

inline constexpr int kWaitRounds = 301;
inline constexpr std::chrono::milliseconds kWaitRound{50};

class FrontDeskSender {
 public:
  FrontDeskSender(std::filesystem::path programFolder, waiterhub::exchange::FrontDeskChannel& desk,
                  const store::ShopLog& log);

  // SendCommandFile: `lines` (GBK) become the request; on an answer they are replaced by the
  // answer's lines (GBK) and the result is true. On a time-out or an unreadable answer the
  // result is false (logged); after a time-out `lines` keep the request, after a read failure
  // they are empty.
  bool Send(std::vector<std::string>& lines);

  // After a restart: when the request file still holds `request` (GBK, CR LF after each line) and
  // the front desk's answer file lies beside it, the answer's lines (GBK). The answer file is
  // removed before each request is written, so an answer found there answers that request.
  std::optional<std::vector<std::string>> AnswerLeftFor(std::string_view request) const;

  // The request text as the request file holds it.
  static std::string RequestText(const std::vector<std::string>& lines);

  // Shortens the wait, for tests.
  std::chrono::milliseconds bound = kWaitRound * kWaitRounds;

 private:
  std::filesystem::path folder_;
  waiterhub::exchange::FrontDeskChannel& desk_;
  const store::ShopLog& log_;
};

}  // namespace orvanta::shoplink::client
