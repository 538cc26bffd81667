/*
 * Splits a connection's bytes into notice lines. Feed keeps an unfinished line in partial_ across
 * calls, checks each finished line with IsNoticeText, splits it at its first TAB and asks the
 * caller's Admit. NoticeHandset reads the handset from a text. After a refusal that closes the
 * connection, every later Feed returns an empty Output.
 */
#include "radiohub/notices/notice_protocol.h"

#include "text/gbk_width.h"
#include "text/utf8.h"

namespace orvanta::radiohub::notices {

bool IsNoticeText(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) return false;
    const std::size_t length = text::Utf8SequenceAt(bytes, at, text::Utf8Check::kShapeOnly);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

int NoticeHandset(std::string_view text) {
  const std::string_view head = text.substr(0, 3);
  for (char c : head) {
    if (c < '0' || c > '9') return 0;
  }
  // The digit loop lets an empty head through, hence this check; "203 please" gives 203, "20"
  // gives 20 and "2a3" gives 0.
  return head.empty() ? 0 : text::IntDef(head, 0);
}

NoticeSession::Output NoticeSession::Feed(std::string_view bytes, const Admit& admit) {
  Output out;
  if (closed_) return out;
  auto refuse = [&](const char* reason) {
    out.reply += std::string("ERR ") + reason + "\r\n";
    out.close = closed_ = true;
    partial_.clear();
  };
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, lf);
    // Measured before appending, with the CR counted and the LF not: 500 bytes held plus a 20-byte
    // piece is refused.
    if (partial_.size() + piece.size() > kMaxLine) {
      refuse("line too long");
      return out;
    }
    partial_.append(piece);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
    std::string line = std::move(partial_);
    partial_.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsNoticeText(line) || line.find('\r') != std::string::npos) {
      refuse("not text");
      return out;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      out.reply += "ERR no sender: SENDER<TAB>TEXT\r\n";
      continue;
    }
    Notice notice{line.substr(0, tab), line.substr(tab + 1)};
    if (notice.sender.size() > kMaxSender) {
      out.reply += "ERR sender too long\r\n";
    } else if (text::Trim(notice.text).empty()) {
      out.reply += "ERR empty text\r\n";
    } else if (notices_ >= maxNotices_) {
      refuse("too many notices on one connection");
      return out;
    } else if (std::string reason = admit ? admit(notice) : std::string(); !reason.empty()) {
      out.reply += "ERR " + reason + "\r\n";
    } else {
      // Only accepted notices count, so lines refused by Admit do not bring the limit nearer.
      ++notices_;
      out.notices.push_back(std::move(notice));
      out.reply += "OK\r\n";
    }
  }
  // Bytes that cannot become text are refused before the line ends.
  if (!partial_.empty() && partial_.find('\0') != std::string::npos) refuse("not text");
  return out;
}

}  // namespace orvanta::radiohub::notices
