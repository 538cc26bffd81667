#pragma once
// What a waiter tells the kitchen and the cashier about dishes already ordered:
//   hasten      a kitchen notice: hasten a dish (CPCC) or the whole table (ZZCC), tick a dish as
//               served (GT) or stop the timing of a dish (TPJS), chosen by the notice text;
//   modifyqty   confirm the weight of a weighed dish (ZLQR);
//   rebatedish  give a dish free (ZS);
//   movecaip    acknowledged at once: the front desk moves dishes itself.
#include <string_view>

namespace orvanta::waiterhub::protocol {
class CommandContext;
}

namespace orvanta::waiterhub::commands {

void hasten(protocol::CommandContext& ctx);
void ModifyQty(protocol::CommandContext& ctx);
void RebateDish(protocol::CommandContext& ctx);
void MoveDish(protocol::CommandContext& ctx);

// The front-desk code of a kitchen notice text (GBK): exactly "停品计时" stops the timing (TPJS);
// exactly "勾挑" or "划菜" ticks the dish as served (GT); a text holding "整" hastens the whole
// table (ZZCC); any other text, an empty one included, hastens the dish (CPCC).
const char* NoticeCode(std::string_view notice);

}  // namespace orvanta::waiterhub::commands
