/*
 * Turns the words a person keys for a handset into a HandsetRequest: a request code, the data
 * packets built from fixed-width GBK fields, and a label for the log. BuildRequest picks the
 * request by its first word, checks the word count with one shared usage check, and fills code,
 * packets and label. The helpers fit fields, join words, split long data into 100-byte packets and
 * lay out order records. Nothing is kept between calls.
 */
#include "handset_requests.h"

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::handsetsim {
namespace {

// A field of a fixed width: blank-padded on the right, cut without splitting a character.
std::string Field(const std::string& utf8, int width) {
  // The text is converted to GBK before fitting, so the width counts GBK bytes, not UTF-8 bytes or
  // characters.
  return text::FitWidth(text::Utf8ToGbk(utf8), width);
}

// Joins the words from index `from` onward with single blanks; gives "" when `from` is at or past
// the end.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// Long data goes in packets of at most this many bytes.
constexpr std::size_t kPacketData = 100;

// Cuts the data into consecutive chunks of at most kPacketData bytes: 250 bytes give 100, 100 and
// 50. Empty data gives no packets, so the request goes as a control frame.
std::vector<std::string> Packets(const std::string& data) {
  std::vector<std::string> packets;
  for (std::size_t at = 0; at < data.size(); at += kPacketData) {
    packets.push_back(data.substr(at, kPacketData));
  }
  return packets;
}

// One order record: table (7), dish (5), quantity (4), taste (12), cooking method (2), set mark
// (1), time as three bytes each increased by 1, waiter (4), line number (2).
std::string OrderRecord(const std::string& table, const std::string& item, int line,
                        const std::string& waiter, const platform::LocalTime& now) {
  std::string dish = item, quantity = "1", taste;
  // The taste is cut off first, so "12*3/辣" leaves "12*3" with taste "辣", and a star inside the
  // taste stays part of the taste. The star then gives dish "12" and quantity "3"; without a star
  // the quantity stays "1".
  if (const auto slash = dish.find('/'); slash != std::string::npos) {
    taste = dish.substr(slash + 1);
    dish.resize(slash);
  }
  if (const auto star = dish.find('*'); star != std::string::npos) {
    quantity = dish.substr(star + 1);
    dish.resize(star);
  }
  // "00" is the cooking method and "0" the set mark, both fixed. The widths 7+5+4+12+2+1+3+4+2 add
  // up to the 40-byte record.
  std::string record =
      Field(table, 7) + Field(dish, 5) + Field(quantity, 4) + Field(taste, 12) + "00" + "0";
  // Each time byte is raised by one, so a zero hour, minute or second never becomes a zero byte:
  // 14:05:00 gives the bytes 15, 6 and 1.
  record += char(now.hour + 1);
  record += char(now.minute + 1);
  record += char(now.second + 1);
  record += Field(waiter, 4);
  record += text::PadLeft(std::to_string(line % 100), '0', 2);
  return record;
}

}  // namespace

std::optional<HandsetRequest> BuildRequest(const std::vector<std::string>& words, int handset,
                                           const std::string& waiter,
                                           const platform::LocalTime& now, std::string* error) {
  if (words.empty()) {
    *error = "no request";
    return std::nullopt;
  }
  const std::string& what = words[0];
  // Checks for at least `n` words, the request's name included; on failure it writes the usage
  // into `error`, and the caller returns nullopt.
  auto need = [&](std::size_t n, const char* usage) {
    if (words.size() >= n) return true;
    *error = std::string("usage: ") + usage;
    return false;
  };
  HandsetRequest r;
  // The label defaults to the words as keyed; login and password replace it so that passwords are
  // masked in the log.
  r.label = Join(words, 0);
  r.words = words;
  if (what == "power") {
    r.code = 5;
  } else if (what == "login") {
    if (!need(3, "login WAITER PASSWORD")) return std::nullopt;
    r.code = 29;
    // The terminal field is "HS" and the handset number, e.g. "HS201", padded to 10 bytes.
    r.packets = {Field("HS" + std::to_string(handset), 10) + Field(words[1], 4) +
                 Field(words[2], 8)};
    r.label = "login " + words[1] + " ********";
    r.waiter = words[1];
  } else if (what == "password") {
    if (!need(3, "password OLD NEW")) return std::nullopt;
    r.code = 30;
    r.packets = {Field(words[1], 8) + Field(words[2], 8)};
    r.label = "password ******** ********";
  } else if (what == "open") {
    if (!need(3, "open TABLE GUESTS [WAITER]")) return std::nullopt;
    r.code = 13;
    // Without a fourth word, the waiter logged in on the handset is used.
    r.packets = {Field(words[1], 4) + Field(words[2], 2) +
                 Field(words.size() > 3 ? words[3] : waiter, 5)};
  } else if (what == "order") {
    if (!need(3, "order TABLE DISH[*QTY][/TASTE] ...")) return std::nullopt;
    r.code = 18;
    for (std::size_t i = 2; i < words.size(); ++i) {
      r.packets.push_back(OrderRecord(words[1], words[i], int(i - 1), waiter, now));
    }
  } else if (what == "query") {
    if (!need(2, "query TABLE")) return std::nullopt;
    r.code = 26;
    r.packets = {Field(words[1], 7)};
  } else if (what == "message") {
    if (!need(3, "message RECEIVER TEXT")) return std::nullopt;
    r.code = 28;
    // The words after the receiver are joined again with single blanks, so runs of blanks in the
    // typed text shrink to one.
    r.packets = {Field(words[1], 3) + text::CopyWhole(text::Utf8ToGbk(Join(words, 2)), 1, 100)};
  } else if (what == "next" || what == "prev") {
    // These carry no data, so they go as control frames.
    r.code = what == "next" ? 4 : 3;
  } else if (what == "send") {
    if (!need(2, "send CODE [DATA...]")) return std::nullopt;
    // A word that is not a number gives -1, which the range check below rejects.
    r.code = text::IntDef(words[1], -1);
    if (r.code < 1 || r.code > 200) {
      *error = "a request code is 1 to 200";
      return std::nullopt;
    }
    // The data is sent as typed rather than laid out in fields; beyond 100 bytes it spans several
    // packets.
    r.packets = Packets(text::Utf8ToGbk(Join(words, 2)));
  } else {
    *error = "unknown request: " + what;
    return std::nullopt;
  }
  return r;
}

}  // namespace orvanta::handsetsim
