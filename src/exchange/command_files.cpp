/*
 * Reads and writes the txt-folder command files, turning every failure into an ExchangeError whose
 * message is GBK text naming the file.
 */
#include "exchange/command_files.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "text/codec.h"
#include "text/lines.h"

namespace orvanta::exchange {
namespace {

ExchangeError ReadError(std::string_view shownName, std::string_view why) {
  return ExchangeError(text::Utf8ToGbk("读取") + std::string(shownName) +
                       text::Utf8ToGbk("错误：") + std::string(why));
}

}  // namespace

std::string ReadCommandFile(const std::filesystem::path& path, std::string_view shownName) {
  std::error_code ec;
  // The error_code form reports a missing file as an error instead of throwing a filesystem error.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw ReadError(shownName, text::Utf8ToGbk("文件不存在"));
  if (size > kMaxCommandFileBytes) throw ReadError(shownName, text::Utf8ToGbk("文件过大"));
  std::optional<std::string> bytes = platform::ReadFile(path);
  if (!bytes) throw ReadError(shownName, text::Utf8ToGbk("无法读取"));
  // The file may have grown between the size check and the read.
  if (bytes->size() > kMaxCommandFileBytes) throw ReadError(shownName, text::Utf8ToGbk("文件过大"));
  // Only the 0xFF byte is checked; the next byte is taken as the rest of the mark and dropped. The
  // min keeps a one-byte file within the bounds that substr accepts.
  if (!bytes->empty() && static_cast<unsigned char>((*bytes)[0]) == 0xFF) {
    return text::Utf16LeToGbk(
        std::string_view(*bytes).substr(std::min<std::size_t>(2, bytes->size())));
  }
  return std::move(*bytes);
}

void WriteCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  try {
    platform::WriteFileAtomically(path, text::JoinLines(lines), platform::Durability::kTransient);
  } catch (const std::exception& e) {
    // Any failure of the write surfaces as the one error type that callers already catch.
    throw ExchangeError(e.what());
  }
}

}  // namespace orvanta::exchange
