/*
 * Switches and reloads the program-wide menu held by the catalogue. SetCaipu first has MenuProblem
 * build a trial TMenuList for today from the catalogue source and checks that it holds a real
 * dish, and only then calls RecreateMenu. ReloadMenu recreates the menu under the id already in
 * use. An exception from either becomes the reason in the log or in `notes`.
 */
#include "waiterhub/commands/menu_commands.h"

#include <exception>
#include <string>

#include "catalogue/catalogue.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::CommandContext;

namespace {

// Why the menu file cannot become the menu; empty when it can.
std::string MenuProblem(CommandContext& ctx, const std::string& menuId) {
  catalogue::Catalogue& catalogue = ctx.Catalogue();
  try {
    const catalogue::TMenuList probe(catalogue.Source(), menuId, std::string(),
                                     catalogue::ToDateTime(platform::DayOf(ctx.Now())));
    // One dish whose PID is not CustCaipID is enough to accept the menu; an empty list, or one
    // holding only that dish, is refused.
    for (int i = 0; i < probe.Count(); ++i) {
      if (probe[i].PID() != probe.CustCaipID) return {};
    }
    return "the menu holds no dish";
  } catch (const std::exception& e) {
    // The exception text from building the list, such as an unreadable file or a bad id, becomes
    // the refusal reason.
    return e.what();
  }
}

}  // namespace

void ReloadMenu(CommandContext& ctx, std::string& notes) {
  catalogue::Catalogue& catalogue = ctx.Catalogue();
  try {
    // Reloads under the current MenuID; the exception is caught so that the caller goes on with
    // only a note.
    catalogue.RecreateMenu(catalogue.MenuList().MenuID);
  } catch (const std::exception& e) {
    notes += ", " + std::string(e.what());
  }
}

void SetCaipu(CommandContext& ctx) {
  const std::string menuId = ctx.Field(1);
  std::string problem = MenuProblem(ctx, menuId);
  if (problem.empty()) {
    try {
      ctx.Catalogue().RecreateMenu(menuId);
    } catch (const std::exception& e) {
      problem = e.what();  // the file changed since; the old menu is still in use
    }
  }
  if (!problem.empty()) {
    // A refused menu gets code kMenuRefusedCode and no caipuid.
    ctx.FailWithCode(kMenuRefusedCode);
    return ctx.SetLog(Gbk("设置菜谱 ") + menuId + Gbk("失败!") + ", " + problem);
  }
  ctx.Answer().Add("caipuid", menuId);
  ctx.SetLog(Gbk("设置菜谱 ") + menuId + Gbk("完成!"));
}

}  // namespace orvanta::waiterhub::commands
