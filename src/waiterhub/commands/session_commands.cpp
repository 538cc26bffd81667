#include "waiterhub/commands/session_commands.h"

#include "exchange/tfile_fields.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using settings::GatewaySettings;

namespace {

using text::FitWidth;

struct Credentials {
  std::string waiterId;
  std::string password;  // goes into the T-file only, never into a log text
};

// Devices of the scrambling group send both values scrambled with the account number as key;
// a value that is not Base64 is taken as sent (the front desk then refuses the login).
Credentials ReadCredentials(CommandContext& ctx) {
  Credentials credentials{ctx.Field(1), ctx.Field(2)};
  if (ctx.Scrambling()) {
    const std::string key = ctx.AccountText();
    for (std::string* value : {&credentials.waiterId, &credentials.password}) {
      *value = ctx.UnscrambleBase64(*value, key).value_or(*value);
    }
  }
  return credentials;
}

// Selects the device and refuses it when it may not sign in: an unregistered UID, or a UID whose
// session since start-up is another one. True when refused (the answer is complete).
bool RefuseDevice(CommandContext& ctx) {
  if (ctx.Registry().SetIndexOfID(ctx.DeviceUid()) < 0) {
    const std::string message = UnregisteredDeviceText(ctx.DeviceUid());
    ctx.Fail(message);
    ctx.SetLog(message);
    return true;
  }
  const std::string stored = ctx.Registry().GetOpenUUID();
  if (!stored.empty() && stored != ctx.Named("openuid")) {
    ctx.Fail(Gbk("设备号出现异常，请重启后台! ") + ctx.DeviceUid());
    return true;
  }
  return false;
}

void SendLogin(CommandContext& ctx) {
  if (RefuseDevice(ctx)) return;
  const Credentials credentials = ReadCredentials(ctx);
  const std::string terminal =
      exchange::TerminalId(exchange::IsMainInstall(ctx.ProgramFolder()), ctx.DeviceUid());
  ctx.BeginTFile("DL");
  AddTFileLine(
      ctx, terminal + " " + FitWidth(credentials.waiterId, 5) + FitWidth(credentials.password, 8));
  AddTFileLine(ctx, FitWidth(ctx.Named("deskid"), 5) + ctx.Named("zzld"));
  ctx.SetLog(Gbk("登录") + credentials.waiterId);
}

void AnswerLogin(CommandContext& ctx) {
  // The device may have been removed or taken over while the front desk answered.
  if (RefuseDevice(ctx)) return;
  const std::string status = ctx.RLine(2);
  ctx.SetLog(status);
  if (!status.starts_with('1')) return ctx.Fail(ctx.RLinesAfterFirst());

  // Only a login the front desk accepted binds the session: a refused attempt from another
  // device must not lock the real one out.
  if (ctx.Registry().GetOpenUUID().empty()) ctx.Registry().SetOpenUUID(ctx.Named("openuid"));

  AnswerNode answer = ctx.Answer();
  answer.Add("code", "0");
  answer.Add("dishcount", std::to_string(ctx.Registry().GetFDishCount()));
  const GatewaySettings& settings = ctx.Settings();
  answer.Add("ScaleMid", settings.scaleMid);
  answer.Add("ScaleLarge", settings.scaleLarge);
  AnswerNode opt = answer.Add("opt");
  opt.Set("ScaleMid", settings.scaleMid).Set("ScaleLarge", settings.scaleLarge);
  if (settings.delSend) opt.Set("DelSend", "1");
  if (settings.sendClose) opt.Set("SendClose", "1");
  if (settings.longSocket) opt.Set("LongSocket", "1");
  if (ctx.Request().Child(5).Exists()) ctx.AppendLog(Gbk(",版本:") + ctx.Field(5));
}

std::string PhoneLoginLog(const CommandContext& ctx) {
  return Gbk("手机登录[") + ctx.Named("number") + "]";
}

// Whole characters of a fixed column, trimmed: tastes and table names are double-byte text.
std::string WholeColumn(std::string_view line, int first, int width) {
  return std::string(text::Trim(text::CopyWhole(line, first, width)));
}

void AnswerPhoneLogin(CommandContext& ctx) {
  const std::string status = ctx.RLine(2);
  if (!status.starts_with('1')) return ctx.Fail(PhoneLoginLog(ctx) + ctx.RLinesAfterFirst());

  AnswerNode answer = ctx.Answer();
  answer.Add("desk", WholeColumn(status, 3, 8))
      .Set("rens", text::Column(status, 11, 2))
      .Set("waiter", ctx.Field(1))
      .Set("bill", "")
      .Set("state", "6");
  const std::vector<std::string>& lines = ctx.RLines();
  for (std::size_t index = 2; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (text::Trim(line).empty()) continue;
    const DishLineFlags flags = ReadDishLineFlags(line);
    answer.Add("row")
        .Set("id", std::to_string(index))
        .Set("gds", text::Column(line, 1, 5))
        .Set("qty", text::Column(line, 6, 4))
        .Set("kw", WholeColumn(line, 18, 40))
        .Set("Exp", flags.exp)
        .Set("fs", flags.fs);
  }
  ctx.SetLog(PhoneLoginLog(ctx) + Gbk("登录桌台"));
}

}  // namespace

std::string UnregisteredDeviceText(std::string_view uid) {
  return Gbk("设备未登记，请在接口设置中添加：") + std::string(uid);
}

void pda_login(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerLogin(ctx);
  SendLogin(ctx);
}

void PhoneLogin(CommandContext& ctx) {
  if (ctx.HasAnswer()) return AnswerPhoneLogin(ctx);
  ctx.BeginTFile("ZTSJ");
  AddTFileLine(ctx, FitWidth(ctx.Field(2), 8) + FitWidth(ctx.Named("number"), 12) + UidField(ctx));
  ctx.SetLog(PhoneLoginLog(ctx));
}

DishLineFlags ReadDishLineFlags(std::string_view dishLine) {
  const std::string_view flagText = text::RawColumn(dishLine, 15, 3);
  auto holds = [flagText](std::string_view mark) {
    return flagText.find(mark) != std::string_view::npos;
  };
  DishLineFlags flags;
  if (holds("%")) flags.exp = "1";
  if (holds("!!")) {
    flags.fs = "4";
  } else if (holds("!")) {
    flags.fs = "1";
  } else if (holds("$")) {
    flags.fs = "7";
  }
  return flags;
}

}  // namespace orvanta::waiterhub::commands
