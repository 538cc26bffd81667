#pragma once
// `query` (pda_getdbrecord): a device fills its local copy of one catalogue table, answered at
// once from the program-wide catalogue and the text files in txt\. The first field names the
// table; `param1` a pad menu, `txt` a note for "wxdebug.log".
//
// | table        | records                                                              |
// |--------------|----------------------------------------------------------------------|
// | caip         | "txt\caip.dat" as the whole answer when present, else the dishes     |
// |              | (dish_records.h), only those of pad menu `param1` when it has a file |
// | zuot         | tables                                                               |
// | zuotlx       | table types                                                          |
// | stCategory   | categories, those of pad menu `param1` when it has a category file   |
// | yonghxx      | users (registered devices only: the file carries passwords)          |
// | kehu         | customers (registered devices only: personal data)                   |
// | caipu        | the device's own settings, the query pages and the pad menus         |
// | kouw, ssdept, stUnits, stBom, tuidyy | tastes, areas, extra units, sets, return reasons |
//
// caip, caipu and tuidyy match in any case, the others exactly; another name gets an answer with
// the table name only.
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void pda_getdbrecord(protocol::CommandContext& ctx);

// Ready-made dish answer, device note log.
inline constexpr std::string_view kReadyDishAnswer = "txt\\caip.dat";
inline constexpr std::string_view kDeviceNoteLog = "wxdebug.log";

}  // namespace orvanta::waiterhub::commands
