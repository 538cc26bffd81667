/*
 * Keeps the requesting device's order numbers through the registry. SelectOrderingDevice must run
 * first, since NewLines and BookNumbers both act on the registry's selected device. NewLines asks
 * PlanOrderNumbers about the whole list without booking anything, and RepeatedNumbers turns the
 * lines it marks as not new into log text. BookNumbers hands each positive number to bIfValid and
 * then writes with PostValid.
 */
#include "waiterhub/commands/order_numbering.h"

#include <exception>

#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/registry/order_numbers.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandContext;
using registry::PlanOrderNumbers;
using registry::TMobileMgr;

bool SelectOrderingDevice(CommandContext& ctx) {
  if (ctx.Registry().SetIndexOfID(ctx.DeviceUid()) >= 0) return true;
  const std::string message = Gbk("设备未登记，请在接口设置中添加：") + ctx.DeviceUid();
  ctx.Fail(message);
  ctx.SetLog(message);
  return false;
}

std::vector<bool> NewLines(CommandContext& ctx, const std::vector<long long>& numbers) {
  TMobileMgr& registry = ctx.Registry();
  const int selected = registry.Selected();
  // With no device selected, every line counts as new, so nothing is reported as repeated.
  if (selected < 0) return std::vector<bool>(numbers.size(), true);
  return PlanOrderNumbers(registry.At(selected), numbers);
}

std::string RepeatedNumbers(const std::vector<long long>& numbers, const std::vector<bool>& isNew) {
  std::string repeated;
  // Stops at the shorter vector; numbers {5,6,7} with isNew {true,false,false} give "6,7".
  for (std::size_t i = 0; i < numbers.size() && i < isNew.size(); ++i) {
    if (isNew[i]) continue;
    if (!repeated.empty()) repeated += ',';
    repeated += std::to_string(numbers[i]);
  }
  return repeated;
}

void BookNumbers(CommandContext& ctx, const std::vector<long long>& numbers) {
  TMobileMgr& registry = ctx.Registry();
  if (registry.Selected() < 0) return;
  for (long long number : numbers) {
    // Numbers of 0 or below carry no order number and are skipped.
    if (number > 0) registry.bIfValid(number);
  }
  try {
    // A failed write is only appended to the log, so the accepted order is not undone.
    registry.PostValid();
  } catch (const std::exception& e) {
    ctx.AppendLog(Gbk(", 单号未保存:") + e.what());
  }
}

}  // namespace orvanta::waiterhub::commands
