#include "waiterhub/protocol/check_command.h"

#include <cstdio>
#include <exception>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/protocol/command_table.h"
#include "waiterhub/protocol/pda_client.h"

namespace orvanta::waiterhub {
namespace {

constexpr std::size_t kMaxLogNameBytes = 64;

bool SafeNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string StampOf(const std::tm& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

}  // namespace

std::string DeviceLogName(std::string_view uid) {
  std::string name(uid.substr(0, kMaxLogNameBytes));
  for (char& c : name) {
    if (!SafeNameByte(c)) c = '_';
  }
  if (name.empty()) name = "_";
  return name + ".log";
}

std::filesystem::path DeviceLogPath(const std::filesystem::path& programFolder,
                                    std::string_view uid) {
  return platform::ResolveName(programFolder, DeviceLogName(uid));
}

void pda_adjusttime(CommandContext& ctx) {
  TPDAClient& client = ctx.client;
  const std::tm now = client.Now();

  static const std::string kInit = text::Utf8ToGbk("初始化...");
  client.FLog = kInit + client.FSrcid;

  const std::string txt = ctx.Named("txt");
  if (!txt.empty()) {
    std::string entry = StampOf(now) + " Userid:" + ctx.Named("pcname") + "\n" + txt + "\r\n";
    try {
      platform::AppendToFile(DeviceLogPath(ctx.programFolder, client.FSrcid), entry);
    } catch (const std::exception& e) {
      // The device still gets its time; the daily log line shows what went wrong.
      client.FLog += ", " + std::string(e.what());
    }
  }

  AnswerNode answer = ctx.Answer();
  answer.Add("time")
      .Set("year", std::to_string(now.tm_year + 1900))
      .Set("mon", TwoDigits(now.tm_mon + 1))
      .Set("day", TwoDigits(now.tm_mday))
      .Set("hour", TwoDigits(now.tm_hour))
      .Set("min", TwoDigits(now.tm_min))
      .Set("sec", TwoDigits(now.tm_sec));
  AnswerNode opt = answer.Add("opt");
  if (client.bLongSocket) opt.Set("LongSocket", "1");
}

void RegisterCheckCommand(CommandTable& table) { table.Register("check", pda_adjusttime); }

}  // namespace orvanta::waiterhub
