#pragma once
// Fields that many T-file layouts share. All text is GBK; widths are bytes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/currency.h"

namespace orvanta::exchange {

// Line 1 of every T-file: the front-desk code padded with blanks to 5 characters, then the
// device number (padid) or, for ZDCX, GAME and KHPJ, the header tail.
std::string HeaderLine(std::string_view code, std::string_view tail);

// The header tail: padid alone for a request without a language type (or a negative one);
// otherwise padid cut or padded to 4 bytes followed by "   1".
std::string HeaderTail(std::string_view padid, bool hasLanguageType);

// The day of the month as two digits and the item uid padded with zeros to 4 digits, with ":"
// after the 2nd and the 4th character: (5, "123") -> "05:01:23", (5, "12345") -> "05:12:345".
std::string OrderStamp(int dayOfMonth, std::string_view itemUid);

inline constexpr std::string_view kMainTerminalId = "ZQE0101010";

// Whether this is the main installation, which identifies itself to the front desk with the
// fixed terminal id: the gateway program lies in the program folder, under its Linux name
// "waiterhub" or as "waiterhub.exe" (either spelling of case).
bool IsMainInstall(const std::filesystem::path& programFolder);

// "ZQE" followed by the last 7 characters of the device UID (the whole UID when shorter).
std::string UidTerminalId(std::string_view uid);

// The terminal identifier of a DL command: the fixed one for the main installation, else the
// UID form.
std::string TerminalId(bool mainInstall, std::string_view uid);

// The quantity negated, as a currency-style decimal without grouping: 1 -> "-1", 0.5 -> "-0.5".
// Text that is no number counts as 0.
std::string NegatedQuantity(text::Currency quantity);
std::string NegatedQuantity(std::string_view quantityText);

// The T-file text as the debug log may show it: the password field of a sign-in command (DL, the
// last 8 bytes of its first line after the header) and a member card's password (ZTDK, the line
// after the card's) are replaced by "*", so no password reaches a log file.
std::string TFileTextForLog(const std::vector<std::string>& commandLines);

}  // namespace orvanta::exchange
