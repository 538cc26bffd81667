#include "radiohub/settings/radiohub_dat.h"

#include <algorithm>

#include "platform/file_names.h"
#include "platform/files.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "text/lines.h"

namespace orvanta::radiohub::settings {
namespace {

constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;

std::string Marker(std::string_view key) { return "[" + std::string(key) + "]"; }

}  // namespace

std::string NegateBytes(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = char((256 - static_cast<unsigned char>(c)) & 0xFF);
  return out;
}

std::string ReadSetting(const std::filesystem::path& file, std::string_view key) {
  const auto bytes = platform::ReadFile(file, kMaxSettingsBytes);
  if (!bytes) return {};
  const std::string decoded = NegateBytes(*bytes);
  std::string value;
  bool found = false;
  text::ForEachLine(decoded, [&](std::string_view line) {
    if (found || line.find(Marker(key)) == std::string_view::npos) return;
    found = true;
    const std::size_t eq = line.find("==");
    if (eq != std::string_view::npos) value = std::string(line.substr(eq + 2));
  });
  return value;
}

void WriteSetting(const std::filesystem::path& file, std::string_view key, std::string_view value) {
  std::vector<std::string> lines;
  if (const auto bytes = platform::ReadFile(file, kMaxSettingsBytes)) {
    lines = text::SplitLinesCopy(NegateBytes(*bytes));
  }
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(Marker(key)) != std::string::npos;
  });
  if (it == lines.end()) {
    lines.push_back(Marker(key) + " ==" + std::string(value));
  } else {
    const std::size_t eq = it->find("==");
    if (eq == std::string::npos) {
      *it += "==" + std::string(value);
    } else {
      *it = it->substr(0, eq + 2) + std::string(value);
    }
  }
  platform::WriteFileAtomically(file, NegateBytes(text::JoinLines(lines)));
}

double NoAnswerIntervalMs(const std::filesystem::path& programFolder) {
  const std::string value = ReadSetting(platform::ResolveName(programFolder, kSettingsFile),
                                        text::Utf8ToGbk("点菜机无应答间隔时间"));
  if (text::Trim(value).empty()) return 60;
  const int ms = text::IntDef(value, 60) & 0xFFFF;  // kept as an unsigned 16-bit number
  return std::max(ms, 30);
}

}  // namespace orvanta::radiohub::settings
