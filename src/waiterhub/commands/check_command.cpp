/*
 * Answers the `check` command. pda_adjusttime reads the clock once, logs the device UID, and
 * passes any text the device sent to AppendToDeviceLog. It then answers with that same moment
 * split into time fields, plus an opt node that carries LongSocket when the settings ask for it.
 * DeviceLogName turns the device-supplied UID into a file name built only from a restricted set of
 * bytes, and DeviceLogPath places that name in the program folder for the append.
 */
#include "waiterhub/commands/check_command.h"

#include <cstdio>
#include <exception>

#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/rotating_log.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/protocol/command_context.h"
#include "waiterhub/protocol/command_table.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/settings/gateway_settings.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using protocol::CommandTable;

namespace {

// Caps the UID part of a log name, so a full name with ".log" is at most 68 bytes.
constexpr std::size_t kMaxLogNameBytes = 64;
// The pcname written into an entry's header is cut to this many bytes.
constexpr int kMaxPcNameBytes = 256;

bool SafeNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Zero-pads to two digits: month 3 gives "03"; a value of 100 or more is written in full.
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Appends the device's text, when it sent one, to its own log file. The device still gets its
// time when the file cannot be written; the daily log line shows what went wrong.
void AppendToDeviceLog(CommandContext& ctx, const platform::LocalTime& now) {
  const std::string txt = ctx.Named("txt");
  if (txt.empty() || ctx.Registry().IndexOfUID(ctx.DeviceUid()) < 0) return;
  // A text longer than kMaxDeviceLogEntryBytes keeps only its first part; CopyWhole counts its
  // start from 1.
  const std::string kept = txt.size() > kMaxDeviceLogEntryBytes
                               ? text::CopyWhole(txt, 1, int(kMaxDeviceLogEntryBytes))
                               : txt;
  // The entry is a header of the date-time and pcname ended by a bare LF, then the text ended by
  // CRLF.
  const std::string entry = platform::DateTimeText(now) +
                            " Userid:" + text::CopyWhole(ctx.Named("pcname"), 1, kMaxPcNameBytes) +
                            "\n" + kept + "\r\n";
  // The whole entry size is offered before any write; when it is refused, the text is dropped and
  // the device still gets its answer.
  if (!ctx.MayWriteDeviceText(entry.size())) return;
  try {
    platform::AppendToRotatingLog(DeviceLogPath(ctx.ProgramFolder(), ctx.DeviceUid()), entry,
                                  kMaxDeviceLogBytes);
  } catch (const std::exception& e) {
    ctx.AppendLog(", " + std::string(e.what()));
  }
}

}  // namespace

std::string DeviceLogName(std::string_view uid) {
  std::string name(uid.substr(0, kMaxLogNameBytes));
  for (char& c : name) {
    if (!SafeNameByte(c)) c = '_';
  }
  // Only an empty UID reaches this, since replacement never removes a byte from a non-empty one.
  if (name.empty()) name = "_";
  return name + ".log";
}

std::filesystem::path DeviceLogPath(const std::filesystem::path& programFolder,
                                    std::string_view uid) {
  return platform::ResolveName(programFolder, DeviceLogName(uid));
}

void pda_adjusttime(CommandContext& ctx) {
  const platform::LocalTime now = ctx.Now();
  static const std::string kInit = Gbk("初始化...");
  ctx.SetLog(kInit + ctx.DeviceUid());
  AppendToDeviceLog(ctx, now);

  // The fields come from the `now` read at the start, so they match the stamp in the log entry.
  AnswerNode answer = ctx.Answer();
  answer.Add("time")
      .Set("year", std::to_string(now.year))
      .Set("mon", TwoDigits(now.month))
      .Set("day", TwoDigits(now.day))
      .Set("hour", TwoDigits(now.hour))
      .Set("min", TwoDigits(now.minute))
      .Set("sec", TwoDigits(now.second));
  AnswerNode opt = answer.Add("opt");
  // The opt node is added even when it stays empty.
  if (ctx.Settings().longSocket) opt.Set("LongSocket", "1");
}

void RegisterCheckCommand(CommandTable& table) { table.Register("check", pda_adjusttime); }

}  // namespace orvanta::waiterhub::commands
