/*
 * Serves `getfile` downloads and the fixed `getupdatelist` answer. GetFile picks a folder from the
 * requested type, or the picture folder for a ".txt" name under a UTF-8 answer, and finds the file
 * with FindServedFile. A text file is then converted and sent from memory by SendTextFile; any
 * other file is opened and sent as a file answer, with only its head scrambled when
 * ScramblesPicture says so. Every refusal both fails the answer with a GBK message and sets the
 * log line to the reason.
 */
#include "waiterhub/commands/file_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/served_files.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;

namespace {

// Only `text` is lowercased, so `part` must already be lowercase ASCII, as every literal passed
// here is.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  return text::ToLowerAscii(text).find(part) != std::string::npos;
}

// The folder a file type is served from; nullopt for a type the devices do not use.
std::optional<std::string_view> FolderOfType(std::string_view type) {
  if (text::EqualsNoCase(type, "bmp")) return kPictureFolder;
  if (text::EqualsNoCase(type, "png")) return kSkinFolder;
  if (text::EqualsNoCase(type, "mpg")) return kMediaFolder;
  return std::nullopt;
}

// Names holding "m.txt", "c.txt" or ".mp4" are excluded even when requested as "bmp", so those
// files in the picture folder go out unscrambled.
bool ScramblesPicture(const CommandContext& ctx, std::string_view name, std::string_view type) {
  if (!ctx.Scrambling() || !text::EqualsNoCase(type, "bmp")) return false;
  return !ContainsNoCase(name, "m.txt") && !ContainsNoCase(name, "c.txt") &&
         !ContainsNoCase(name, ".mp4");
}

// The name as messages show it: device text, so cut.
std::string Shown(std::string_view name) {
  // Keeps a requested name, which comes from the device, within kMaxServedNameBytes in messages
  // and logs.
  return text::CopyWhole(name, 1, int(kMaxServedNameBytes));
}

// A device text file under UTF-8: converted from GBK, so built in memory whole.
void SendTextFile(CommandContext& ctx, const std::string& name, const std::string& log,
                  std::string_view folder, const ServedFile& file) {
  // When the file was not found `read` stays empty, so the failure below reports file.problem;
  // after a failed read it reports read.problem instead.
  FileBytes read;
  if (file) read = ReadServedFile(file.path);
  if (!read.bytes) {
    ctx.Fail(Gbk("无法读取文件：") + Shown(name));
    return ctx.SetLog(log + ", " + std::string(folder) + ": " +
                      (file ? read.problem : file.problem));
  }
  // The size logged and sent is that of the UTF-8 text after conversion, not of the stored GBK
  // bytes.
  std::string bytes = text::GbkToUtf8(*read.bytes);
  ctx.SetLog(log + Gbk(",大小") + std::to_string(bytes.size()));
  if (bytes.empty()) {
    ctx.Fail(Gbk("文件是空的：") + Shown(name));
    return ctx.SetLog(log + ", empty file");
  }
  ctx.SetBinaryAnswer(std::move(bytes));
}

}  // namespace

void GetFile(CommandContext& ctx) {
  const std::string name = ctx.Field(4);
  const std::string type = ctx.Field(5);
  const std::string log = Gbk("升级文件:") + Shown(name);
  // The type field plays no part here: a UTF-8 answer and ".txt" anywhere in the name are enough
  // to serve from the picture folder.
  const bool utf8Text =
      text::EqualsNoCase(ctx.AnswerEncoding(), "UTF-8") && ContainsNoCase(name, ".txt");
  const std::optional<std::string_view> folder =
      utf8Text ? std::optional<std::string_view>(kPictureFolder) : FolderOfType(type);
  if (!folder) {
    ctx.Fail(Gbk("不支持的文件类型：") + Shown(type));
    return ctx.SetLog(log + ", unknown file type");
  }

  // Looked up before the two paths split, so both report the same not-found problem.
  const ServedFile file = FindServedFile(ctx.ProgramFolder(), *folder, name);
  if (utf8Text) return SendTextFile(ctx, name, log, *folder, file);
  OpenedFile opened;
  if (file) opened = OpenServedFile(file.path);
  if (!opened.file) {
    ctx.Fail(Gbk("无法读取文件：") + Shown(name));
    return ctx.SetLog(log + ", " + std::string(*folder) + ": " +
                      (file ? opened.problem : file.problem));
  }
  protocol::FileAnswer answer;
  answer.file = std::move(*opened.file);
  if (ScramblesPicture(ctx, name, type)) {
    // Only the head the devices unscramble is read; the rest goes out from the file as stored.
    const std::size_t headBytes =
        std::size_t(std::min<std::uint64_t>(answer.file.Size(), kScrambledPictureBytes));
    const std::optional<std::string> head = answer.file.ReadAt(0, headBytes);
    // A short read is refused, because the scrambled head must cover exactly the bytes that
    // bodyOffset skips.
    if (!head || head->size() != headBytes) {
      ctx.Fail(Gbk("无法读取文件：") + Shown(name));
      return ctx.SetLog(log + ", " + std::string(*folder) + ": cannot be read");
    }
    // The scrambled copy, keyed by the device UID, stands in for the first headBytes of the file.
    answer.head = ctx.Scramble(*head, ctx.DeviceUid());
    answer.bodyOffset = headBytes;
  }
  ctx.SetLog(log + Gbk(",大小") + std::to_string(answer.Size()));
  if (answer.Size() == 0) {
    // An empty download would reach the device as no answer at all.
    ctx.Fail(Gbk("文件是空的：") + Shown(name));
    return ctx.SetLog(log + ", empty file");
  }
  ctx.SetFileAnswer(std::move(answer));
}

// Nothing is read from disk: the same four entries go out each time, each marked downloadable and
// carrying the same fixed fdate value.
void GetUpdateList(CommandContext& ctx) {
  ctx.SetLog(Gbk(" 取文件列表"));
  struct Entry {
    const char* fid;
    const char* name;
    const char* size;
  };
  static const Entry kFiles[] = {{"测试1", "vomekPda.exe", "985088"},
                                 {"测试2", "vomekce.exe", "972800"},
                                 {"问题队部随3", "vomek.gif", "1525"},
                                 {"问题sdf队部随3", "start.dat", "193014"}};
  AnswerNode answer = ctx.Answer();
  answer.Add("list");
  for (const Entry& entry : kFiles) {
    AnswerNode file = answer.Add("file");
    // Only fid goes through Gbk; the file names and sizes are ASCII and are added as they stand.
    file.Add("fid", Gbk(entry.fid));
    file.Add("down", "yes");
    file.Add("fname", entry.name);
    file.Add("fsize", entry.size);
    file.Add("fdate", "200412250001");
  }
}

}  // namespace orvanta::waiterhub::commands
