/*
 * Keeps an INI file as a vector of its lines without line ends, together with an index from each
 * section name, compared without ASCII case, to its first header line. Reload splits the bytes and
 * rebuilds the index, and every lookup goes through FindKey, which starts at the indexed header
 * and scans until the next header. WriteString and DeleteKey edit the lines, rebuild the index
 * because line numbers shift, and save the whole file with the line ending it was read with.
 */
#include "platform/ini_file.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/ascii.h"
#include "platform/files.h"

namespace orvanta::platform {
namespace {

// Spaces and tabs go from both ends, a carriage return only from the end.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// "[name]" → name; empty optional-like result (false) for other lines.
bool SectionOf(std::string_view line, std::string_view* name) {
  std::string_view t = Trimmed(line);
  // A header needs "[" first and a "]" later; text after the "]" is ignored, so "[Main] ; note"
  // names Main.
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trimmed(t.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view t = Trimmed(line);
  // A line starting with ";" is a comment even when it holds "=".
  if (t.empty() || t.front() == ';') return false;
  // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trimmed(t.substr(0, eq));
  *value = Trimmed(t.substr(eq + 1));
  return true;
}

}  // namespace

std::size_t IniFile::NoCaseHash::operator()(std::string_view name) const {
  // Eight bytes at a time. Setting bit 5 of every byte folds the ASCII capitals onto their small
  // letters (and a few other bytes onto each other, which only costs a rare collision), so names
  // that are equal without case hash alike. Section lookups run once per dish while loading.
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  // The tail shorter than eight bytes is zero-padded, so the length seed keeps "ab" and "ab\0"
  // from hashing alike.
  std::uint64_t hash = name.size() * kMul;
  while (name.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data(), 8);
    hash = std::rotl((hash ^ (word | kFold)) * kMul, 29);
    name.remove_prefix(8);
  }
  if (!name.empty()) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data(), name.size());
    hash = std::rotl((hash ^ (word | kFold)) * kMul, 29);
  }
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash * kMul);
}

bool IniFile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsAsciiNoCase(a, b);
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) { Reload(); }

void IniFile::Reload() {
  lines_.clear();
  auto bytes = ReadFile(path_);
  // A missing or unreadable file leaves no lines, and lineEnd_ keeps whatever it held before.
  if (!bytes) return;
  std::string_view rest = *bytes;
  // "\n" endings are kept only when the file has a newline and no "\r\n" anywhere; a file with no
  // line break at all is saved with "\r\n".
  if (rest.find("\r\n") == std::string_view::npos && rest.find('\n') != std::string_view::npos) {
    lineEnd_ = "\n";
  }
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // A final newline leaves `rest` empty and ends the loop, so "a\nb\n" gives two lines and no
    // empty third one.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  IndexSections();
}

void IniFile::IndexSections() {
  firstSection_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    // try_emplace leaves the first header's index in place for a repeated name, which is what
    // makes the first section win.
    if (SectionOf(lines_[i], &name)) firstSection_.try_emplace(std::string(name), i);
  }
}

IniFile::Found IniFile::FindKey(std::string_view section, std::string_view key,
                                std::size_t* sectionEnd) const {
  // The end of file stands as sectionEnd when the section is missing or runs to the last line.
  if (sectionEnd) *sectionEnd = lines_.size();
  // Only the first section of that name counts.
  auto first = firstSection_.find(section);
  if (first == firstSection_.end()) return {lines_.size(), false};
  for (std::size_t i = first->second + 1; i < lines_.size(); ++i) {
    std::string_view name;
    if (SectionOf(lines_[i], &name)) {
      if (sectionEnd) *sectionEnd = i;
      // A key missing before the next header reports that header as sectionEnd, the point
      // WriteString inserts before.
      return {i, false};
    }
    std::string_view k, v;
    if (KeyOf(lines_[i], &k, &v) && EqualsAsciiNoCase(k, key)) return {i, true};
  }
  return {lines_.size(), false};
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  Found f = FindKey(section, key, nullptr);
  if (!f.found) return std::string(fallback);
  std::string_view k, v;
  // KeyOf already matched this line in FindKey, so k and v are filled.
  KeyOf(lines_[f.line], &k, &v);
  // Only one matching pair is stripped: "\"x\"" reads as x, while "\"x'" stays as written.
  if (v.size() >= 2 &&
      ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  std::string text = ReadString(section, key);
  std::string_view t = Trimmed(text);
  int value = 0;
  // from_chars stops at the first non-digit, so "12ab" gives 12; a number too large for int sets
  // ec and gives the fallback too.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Like GetPrivateProfileInt: leading digits count, a text without any gives the default.
  return (ec == std::errc() && end != t.data()) ? value : fallback;
}

bool IniFile::ReadYes(std::string_view section, std::string_view key) const {
  return EqualsAsciiNoCase(ReadString(section, key), "YES");
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return FindKey(section, key, nullptr).found;
}

bool IniFile::HasSection(std::string_view section) const {
  return firstSection_.find(section) != firstSection_.end();
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    std::string_view name;
    // Every header is listed in file order, repeated names included.
    if (SectionOf(line, &name)) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  bool inSection = false, seen = false;
  for (const std::string& line : lines_) {
    std::string_view name;
    if (SectionOf(line, &name)) {
      // Keys come only from the first section of that name: the next header after it ends the
      // scan.
      if (inSection) break;
      inSection = !seen && EqualsAsciiNoCase(name, section);
      seen = seen || inSection;
      continue;
    }
    std::string_view k, v;
    // Comments, blank lines and lines without "=" are skipped, while a key repeated in the section
    // is listed each time.
    if (inSection && KeyOf(line, &k, &v)) keys.emplace_back(k);
  }
  return keys;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::size_t sectionEnd = 0;
  Found f = FindKey(section, key, &sectionEnd);
  // The value is written as given, without quoting, so a value wrapped in quotes reads back
  // without them.
  std::string line = std::string(key) + "=" + std::string(value);
  if (f.found) {
    lines_[f.line] = line;
  } else if (HasSection(section)) {
    // Insert after the section's last non-blank line, keeping blank separators below it.
    std::size_t at = sectionEnd;
    while (at > 0 && Trimmed(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    // A new section goes at the end of the file with no blank line before its header.
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
  }
  // Inserting or adding lines shifts the numbers firstSection_ holds, so it is rebuilt before any
  // later lookup.
  IndexSections();
  Save();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Found f = FindKey(section, key, nullptr);
  if (!f.found) return;
  // Only the first matching key goes; a later duplicate in the same section becomes the match
  // after that.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(f.line));
  IndexSections();
  Save();
}

void IniFile::Save() const {
  std::string bytes;
  for (const std::string& line : lines_) {
    bytes += line;
    bytes += lineEnd_;
  }
  // Uses the default kFlushed durability, so the saved profile reaches the disk before the call
  // returns.
  WriteFileAtomically(path_, bytes);
}

}  // namespace orvanta::platform
