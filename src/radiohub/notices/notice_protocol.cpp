#include "radiohub/notices/notice_protocol.h"

#include "text/gbk_width.h"

namespace orvanta::radiohub::notices {

bool IsNoticeText(std::string_view bytes) {
  std::size_t follow = 0;  // continuation bytes still owed by a UTF-8 sequence
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (follow > 0) {
      if ((b & 0xC0) != 0x80) return false;
      --follow;
      continue;
    }
    if (b < 0x20) {
      if (b != '\t' && b != '\r') return false;
    } else if (b == 0x7F) {
      return false;
    } else if (b >= 0x80) {
      if (b >= 0xC2 && b <= 0xDF) {
        follow = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        follow = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        follow = 3;
      } else {
        return false;
      }
    }
  }
  return follow == 0;
}

int NoticeHandset(std::string_view text) {
  const std::string_view head = text.substr(0, 3);
  for (char c : head) {
    if (c < '0' || c > '9') return 0;
  }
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
