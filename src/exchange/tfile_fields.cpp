/*
 * Builds the fields T-files share: the padded header line and its tail, the day-and-uid order
 * stamp, and the terminal identifier, which depends on whether the gateway program lies in the
 * program folder. It also writes negated quantities and a loggable copy of a command with its
 * passwords masked.
 */
#include "exchange/tfile_fields.h"

#include <cstdio>
#include <system_error>

#include "platform/file_names.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::exchange {

std::string HeaderLine(std::string_view code, std::string_view tail) {
  std::string line(code);
  // A code of 5 or more characters is kept whole; "ZDCX" becomes "ZDCX " before the tail.
  if (line.size() < 5) line.append(5 - line.size(), ' ');
  line += tail;
  return line;
}

std::string HeaderTail(std::string_view padid, bool hasLanguageType) {
  if (!hasLanguageType) return std::string(padid);
  return text::FitWidth(padid, 4) + "   1";
}

std::string OrderStamp(int dayOfMonth, std::string_view itemUid) {
  char day[16];
  std::snprintf(day, sizeof day, "%02d", dayOfMonth);
  // E.g. (5, "123"): "05" + "0123" = "050123".
  std::string stamp = day + text::PadLeft(itemUid, '0', 4);
  // Inserting at 4 before inserting at 2 keeps the second position unshifted: "0501:23", then
  // "05:01:23".
  stamp.insert(4, ":");
  stamp.insert(2, ":");
  return stamp;
}

bool IsMainInstall(const std::filesystem::path& programFolder) {
  std::error_code ec;
  for (std::string_view name : {"waiterhub", "waiterhub.exe"}) {
    if (std::filesystem::is_regular_file(platform::ResolveName(programFolder, name), ec)) {
      return true;
    }
  }
  return false;
}

std::string UidTerminalId(std::string_view uid) {
  // E.g. "ABCDEFGHIJ" keeps "DEFGHIJ", giving "ZQEDEFGHIJ"; "AB" gives "ZQEAB".
  const std::string_view tail = uid.size() > 7 ? uid.substr(uid.size() - 7) : uid;
  return std::string(kMainTerminalId.substr(0, 3)) + std::string(tail);
}

std::string TerminalId(bool mainInstall, std::string_view uid) {
  return mainInstall ? std::string(kMainTerminalId) : UidTerminalId(uid);
}

std::string NegatedQuantity(text::Currency quantity) { return (-quantity).ToString(); }

std::string NegatedQuantity(std::string_view quantityText) {
  return NegatedQuantity(text::Currency::ParseOr(quantityText, text::Currency()));
}

std::string TFileTextForLog(const std::vector<std::string>& commandLines) {
  constexpr std::size_t kPasswordWidth = 8;
  const bool signIn = commandLines.size() >= 2 && commandLines[0].starts_with("DL ");
  // A member card is read with its password on the line after the card's line.
  const bool cardRead = commandLines.size() >= 3 && commandLines[0].starts_with("ZTDK ");
  if (!signIn && !cardRead) return text::JoinLines(commandLines);
  std::vector<std::string> masked = commandLines;
  if (signIn) {
    std::string& credentials = masked[1];
    // The last 8 bytes become 8 stars, e.g. "ABCD12345678" -> "ABCD********"; a line of 8 bytes or
    // fewer becomes "********" whole.
    const std::size_t at =
        credentials.size() > kPasswordWidth ? credentials.size() - kPasswordWidth : 0;
    credentials.replace(at, std::string::npos, kPasswordWidth, '*');
  } else {
    // Its length is not shown either.
    masked[2] = std::string(kPasswordWidth, '*');
  }
  return text::JoinLines(masked);
}

}  // namespace orvanta::exchange
