/*
 * Answers `htmcx` in two phases: the first call refuses an unusable name or writes the CHAX
 * T-file, and the call with the front desk's answer builds the reply. When the query names a page
 * template found in the program folder, FillPageTemplate puts R-file lines into its placeholders,
 * and the page is scrambled with QueryPageKey's key and sent as Base64. Otherwise each R-file line
 * after the first goes out as a row.
 */
#include "waiterhub/commands/query_pages.h"

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/base64.h"
#include "text/gbk_width.h"
#include "waiterhub/commands/gbk_text.h"
#include "waiterhub/commands/served_files.h"
#include "waiterhub/commands/tfile_text.h"
#include "waiterhub/protocol/command_context.h"

namespace orvanta::waiterhub::commands {

using protocol::AnswerNode;
using protocol::CommandContext;
using text::EncodeBase64;

namespace {

constexpr std::string_view kMarker = "/string";
// Larger numbers are no placeholders: no R-file has that many lines.
constexpr std::size_t kMaxPlaceholderDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At `at` a placeholder "/STRING<n>/" in any case: its length, and n. 0 when there is none.
std::size_t PlaceholderAt(std::string_view page, std::size_t at, std::size_t* number) {
  // At least the marker, one digit and the closing slash must remain, so "/string" needs 2 more
  // bytes.
  if (page.size() - at < kMarker.size() + 2) return 0;
  if (!text::EqualsNoCase(page.substr(at, kMarker.size()), kMarker)) return 0;
  std::size_t end = at + kMarker.size();
  const std::size_t digitsFrom = end;
  // The loop reads at most one digit beyond the limit, just enough to tell an overlong number from
  // an allowed one without scanning a long run of digits.
  while (end < page.size() && IsDigit(page[end]) && end - digitsFrom < kMaxPlaceholderDigits + 1) {
    ++end;
  }
  const std::size_t digits = end - digitsFrom;
  // A leading zero is refused, so each placeholder has one spelling: "/STRING01/" is no
  // placeholder, while "/STRING1/" is.
  if (digits == 0 || digits > kMaxPlaceholderDigits || page[digitsFrom] == '0') return 0;
  if (end >= page.size() || page[end] != '/') return 0;
  *number = 0;
  for (std::size_t i = digitsFrom; i < end; ++i) *number = *number * 10 + (page[i] - '0');
  // For example, "/String12/" starting at `at` gives 10 as its length and 12 as its number.
  return end + 1 - at;
}

}  // namespace

bool IsPageTemplateName(std::string_view name) {
  const std::string lower = text::ToLowerAscii(name);
  return lower.ends_with(".htm") || lower.ends_with(".html");
}

std::string QueryPageKey(const std::filesystem::path& programFolder, std::string* problem) {
  const std::filesystem::path file = platform::ResolveName(programFolder, kQueryPageKeyFile);
  std::error_code ec;
  // A missing key file is not a problem: the built-in key is used and `problem` is left untouched.
  if (!std::filesystem::exists(file, ec)) return std::string(kBuiltInQueryPageKey);
  const std::optional<std::string> bytes = platform::ReadFile(file, 4096);
  if (!bytes) {
    if (problem) *problem = std::string(kQueryPageKeyFile) + " cannot be read";
    return std::string(kBuiltInQueryPageKey);
  }
  std::string_view key(*bytes);
  // Only the first line counts; a trailing CR or LF is dropped.
  key = key.substr(0, key.find_first_of("\r\n"));
  bool printable = key.size() == kQueryPageKeyLength;
  // Each character must lie between a space and DEL, both excluded, and the line must have exactly
  // kQueryPageKeyLength characters.
  for (char c : key) printable = printable && c > ' ' && c < 0x7F;
  if (!printable) {
    if (problem) {
      *problem = std::string(kQueryPageKeyFile) + " must hold " +
                 std::to_string(kQueryPageKeyLength) + " printable characters on its first line";
    }
    return std::string(kBuiltInQueryPageKey);
  }
  return std::string(key);
}

std::optional<std::string> FillPageTemplate(std::string_view page,
                                            const std::vector<std::string>& rLines,
                                            std::size_t maxBytes) {
  std::string filled;
  filled.reserve(std::min(page.size(), maxBytes));
  std::size_t copied = 0;
  // The scan moves through `page` only, never through `filled`, so a value that itself contains
  // "/STRING<n>/" is copied as it stands.
  for (std::size_t at = page.find('/'); at != std::string_view::npos; at = page.find('/', at)) {
    std::size_t number = 0;
    const std::size_t length = PlaceholderAt(page, at, &number);
    if (length == 0) {
      // On a slash that starts no placeholder, the next search begins one byte after it.
      ++at;
      continue;
    }
    // The number is used directly as an index into rLines, so "/STRING1/" takes rLines[1]. A
    // number past the end fills nothing.
    const std::string_view value =
        number < rLines.size() ? std::string_view(rLines[number]) : std::string_view();
    // The size is checked before anything is appended, so `filled` never grows past maxBytes, even
    // for a moment.
    if (filled.size() + (at - copied) + value.size() > maxBytes) return std::nullopt;
    filled.append(page.substr(copied, at - copied));
    filled.append(value);
    at += length;
    copied = at;
  }
  if (filled.size() + (page.size() - copied) > maxBytes) return std::nullopt;
  filled.append(page.substr(copied));
  return filled;
}

namespace {

std::string AnswerLog(const CommandContext& ctx) {
  return Gbk("查询 ") + ctx.Named("file") + " " + ctx.Field(2) + " " + ctx.Field(3);
}

void AnswerRows(CommandContext& ctx) {
  AnswerNode answer = ctx.Answer();
  const std::vector<std::string>& lines = ctx.RLines();
  // Index 0 is skipped; every later R-file line becomes a row, empty lines included.
  for (std::size_t i = 1; i < lines.size(); ++i) answer.Add("row", lines[i]);
}

void AnswerPage(CommandContext& ctx, const std::filesystem::path& pageTemplate) {
  const std::optional<std::string> page = platform::ReadFile(pageTemplate, kMaxTemplateBytes);
  if (!page) {
    ctx.Fail(Gbk("查询页面无法读取：") + ctx.Named("file"));
    return ctx.SetLog(AnswerLog(ctx) + ", the template cannot be read or is larger than " +
                      std::to_string(kMaxTemplateBytes >> 20) + " MiB");
  }
  const std::optional<std::string> filled = FillPageTemplate(*page, ctx.RLines());
  if (!filled) {
    ctx.Fail(Gbk("查询页面太大：") + ctx.Named("file"));
    return ctx.SetLog(AnswerLog(ctx) + ", the filled page would pass " +
                      std::to_string(kMaxFilledPageBytes >> 20) + " MiB");
  }
  std::string problem;
  // A key file that cannot be used does not stop the answer: the built-in key is used and the
  // reason goes into the log.
  const std::string key = QueryPageKey(ctx.ProgramFolder(), &problem);
  AnswerNode answer = ctx.Answer();
  // An empty filled page gets an answer with no `encrypt` field.
  if (!filled->empty()) answer.Add("encrypt", EncodeBase64(ctx.Scramble(*filled, key)));
  ctx.SetLog(AnswerLog(ctx));
  if (!problem.empty()) ctx.AppendLog(", " + problem);
}

}  // namespace

void htmcx(CommandContext& ctx) {
  const std::string file = ctx.Named("file");
  if (!ctx.HasAnswer()) {
    // The name also picks a template in the program folder: a name that could leave it is
    // refused before the front desk is asked.
    if (std::optional<std::string> refused = RefusedFileName(file)) {
      ctx.Fail(Gbk("查询文件名不正确：") + text::CopyWhole(file, 1, 255));
      return ctx.SetLog(Gbk("查询 ") + file + ", " + *refused);
    }
    ctx.BeginTFile("CHAX");
    AddTFileLine(ctx, file);
    AddTFileLine(ctx, ctx.Field(2));
    AddTFileLine(ctx, ctx.Field(3));
    ctx.SetLog(Gbk("查询 ") + file);
    return;
  }
  if (IsPageTemplateName(file)) {
    // The template is looked up in the program folder itself (empty folder). A page name with no
    // such file falls back to rows.
    const ServedFile page = FindServedFile(ctx.ProgramFolder(), "", file);
    if (page) return AnswerPage(ctx, page.path);
  }
  AnswerRows(ctx);
  ctx.SetLog(AnswerLog(ctx));
}

}  // namespace orvanta::waiterhub::commands
