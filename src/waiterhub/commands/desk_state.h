#pragma once
// `deskstate`: which tables are in use. The front desk either keeps a table-state file in the txt
// folder (then the device is answered at once from it) or answers a ZZSX command with the same
// lines. Every line names a table and its state text; the states are kept in the table list and
// every table that is not free is sent to the device.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

inline constexpr std::string_view kTableStateFile = "txt\\餐台状态表.TXT";

void GetZuotStatus(protocol::CommandContext& ctx);

// Table states kept in the table list and sent to devices.
inline constexpr std::string_view kTableFree = "3";
inline constexpr std::string_view kTableReserved = "4";
inline constexpr std::string_view kTableInUse = "6";

// One line of table states. Short form: a blank among the first three bytes ends the table
// number, and the state text follows it. Fixed form: table number in bytes 1-4, state text in
// 5-14 and a two-character state code in 15-16. All trimmed (GBK).
struct TableStateLine {
  std::string table;
  std::string stateText;
  std::string stateCode;  // empty in the short form or when blank
};
TableStateLine ParseTableStateLine(std::string_view line);

// What one line says about its table: the state kept in the table list, and, for a table that is
// not free, what the device is sent (f2: the state, or the line's state code when it has one;
// f8: the state text of a state that is neither opened nor reserved).
struct TableStateEntry {
  std::string stat;
  bool sent = false;
  std::string f2;
  std::optional<std::string> f8;
};
TableStateEntry ClassifyTableState(const TableStateLine& line);

// The line that sums the tables up ("总" in one of the first two lines, longer than 30 bytes):
// sent as the message, never read as a table. `index` counts the lines from 0.
bool IsSummaryLine(std::string_view line, std::size_t index);

}  // namespace orvanta::waiterhub::commands
