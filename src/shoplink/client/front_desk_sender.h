#pragma once
// shoplink's side of the command file exchange: write txt\T1.txt, post message 1280 (0, 1) to the
// front-desk window, wait for its 1280 back (301 rounds of 50 ms), read txt\R1.txt.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/front_desk_channel.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::client {

inline constexpr int kWaitRounds = 301;
inline constexpr std::chrono::milliseconds kWaitRound{50};

class FrontDeskSender {
 public:
  FrontDeskSender(std::filesystem::path programFolder, exchange::FrontDeskChannel& desk,
                  const store::ShopLog& log);

  // Hands a command to the front desk: `lines` (GBK) become the request; on an answer they are
  // replaced by the answer's lines (GBK) and the result is true. On a time-out or an unreadable
  // answer the result is false (logged); after a time-out `lines` keep the request, after a read
  // failure they are empty.
  //
  // `written` runs once the request file is in place, right before the front desk is told: a
  // hand-off book marks the request as sent there, so that a process killed at any point leaves
  // either an unmarked request the front desk never heard of, or a marked one it was told of.
  // `answered` runs with the answer's lines before the answer file is removed, so that a process
  // killed after reading the answer still leaves it for the restart to find.
  bool Send(std::vector<std::string>& lines,
            const std::function<void(const std::string& request)>& written = {},
            const std::function<void(const std::vector<std::string>& answer)>& answered = {});

  // After a restart, what became of `request` (GBK, CR LF after each line), the last request of
  // the process that died: the request file holds another one (it was never written), or it holds
  // this one and the front desk's answer file lies beside it (answered: the answer removed before
  // each request is written can only answer this one) or not (its fate is unknown). An answer
  // that may still come is waited for as the dead process would have: until `bound` has passed
  // since the request file was written.
  struct LeftBehind {
    enum State { kNotWritten, kUnanswered, kAnswered } state = kNotWritten;
    std::vector<std::string> answer;  // kAnswered: the answer's lines (GBK)
  };
  LeftBehind LeftBehindFor(std::string_view request) const;

  // The request text as the request file holds it.
  static std::string RequestText(const std::vector<std::string>& lines);

  // Shortens the wait, for tests.
  std::chrono::milliseconds bound = kWaitRound * kWaitRounds;

 private:
  std::filesystem::path folder_;
  exchange::FrontDeskChannel& desk_;
  const store::ShopLog& log_;
};

}  // namespace orvanta::shoplink::client
