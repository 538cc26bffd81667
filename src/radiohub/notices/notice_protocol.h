#pragma once
// Message notices: another program (or a person with `handset-sim notice`) tells radiohub over
// TCP that a short message waits for a handset. One notice is one line of UTF-8 text:
//   SENDER <TAB> TEXT <LF>          (a CR before the LF is dropped)
// The text begins with the handset's number ("203 please call the kitchen"); radiohub uses only
// that, the sender goes to the status log. Every line is answered with "OK\r\n" or
// "ERR <reason>\r\n". A line longer than kMaxLine bytes, or bytes that are not text (control
// bytes other than TAB and CR, invalid UTF-8), are answered with ERR and end the connection.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::radiohub::notices {

inline constexpr std::size_t kMaxLine = 512;
inline constexpr std::size_t kMaxSender = 32;

struct Notice {
  std::string sender;  // UTF-8
  std::string text;    // UTF-8
};

// One connection's bytes, as a state machine. A connection carries at most `maxNotices` notices:
// each of them is answered on its own line, and the one after them is answered
// "ERR too many notices on one connection" and ends the connection.
class NoticeSession {
 public:
  static constexpr std::size_t kMaxNoticesPerConnection = 100;

  struct Output {
    std::string reply;            // to write back
    std::vector<Notice> notices;  // accepted, in order
    bool close = false;           // the connection ends after the reply
  };
  // Asked for each well-formed notice: empty to take it, else the reason its line is refused
  // with (the connection goes on).
  using Admit = std::function<std::string(const Notice&)>;

  explicit NoticeSession(std::size_t maxNotices = kMaxNoticesPerConnection)
      : maxNotices_(maxNotices) {}

  Output Feed(std::string_view bytes, const Admit& admit = {});
  bool Closed() const { return closed_; }

 private:
  std::string partial_;
  std::size_t maxNotices_;
  std::size_t notices_ = 0;  // taken so far
  bool closed_ = false;
};

// The handset a notice is for: the text's first three characters read as a number, 0 when they
// are not one.
int NoticeHandset(std::string_view text);

// Whether the bytes are UTF-8 text without control bytes other than TAB and CR.
bool IsNoticeText(std::string_view bytes);

}  // namespace orvanta::radiohub::notices
