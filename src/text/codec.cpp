#include "text/codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

#include "text/utf8.h"

namespace orvanta::text {
namespace {

constexpr std::size_t kUtf8Unit = 0;   // skip one UTF-8 sequence
constexpr std::size_t kUtf16Unit = 2;  // skip one UTF-16 unit or surrogate pair

std::size_t UnitLength(const char* at, std::size_t left, std::size_t skip) {
  const unsigned char lead = static_cast<unsigned char>(at[0]);
  if (skip == kUtf8Unit) {
    // The announced length, or less where the continuation bytes stop early.
    return std::min(Utf8LeadLength(lead), Utf8CharEnd(std::string_view(at, left), 0));
  }
  if (skip == kUtf16Unit && left >= 4) {
    const unsigned char high = static_cast<unsigned char>(at[1]);
    if (high >= 0xD8 && high <= 0xDB) return 4;
  }
  return skip;
}

// One converter per direction and thread: iconv_open is far dearer than a conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; an invalid or unconvertible input unit of `skip` bytes is replaced
  // by `replacement` and conversion goes on after it.
  std::string Run(std::string_view in, std::size_t skip, std::string_view replacement,
                  bool* clean = nullptr) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    if (clean) *clean = true;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      std::size_t dstLeft = out.size() - used;
      std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a truncated sequence at the end): replace and step over.
      if (clean) *clean = false;
      std::size_t step = std::min(UnitLength(src, srcLeft, skip), srcLeft);
      src += step;
      srcLeft -= step;
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& Get(const char* to, const char* from) {
  // Few pairs are ever used; each thread keeps the ones it used open.
  struct Entry {
    const char* to;
    const char* from;
    std::unique_ptr<Converter> conv;
  };
  thread_local std::vector<Entry> open;
  for (Entry& e : open) {
    if (e.to == to && e.from == from) return *e.conv;
  }
  open.push_back({to, from, std::make_unique<Converter>(to, from)});
  return *open.back().conv;
}

constexpr const char* kGbk = "CP936";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16 = "UTF-16LE";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementUtf16 = std::string_view("\xFD\xFF", 2);

std::string_view EvenBytes(std::string_view s) { return s.substr(0, s.size() & ~std::size_t{1}); }

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return Get(kUtf8, kGbk).Run(gbk, 1, kReplacementUtf8);
}

std::string Utf8ToGbk(std::string_view utf8) { return Get(kGbk, kUtf8).Run(utf8, kUtf8Unit, "?"); }

std::string Utf16LeToGbk(std::string_view utf16le) {
  return Get(kGbk, kUtf16).Run(EvenBytes(utf16le), kUtf16Unit, "?");
}

std::string GbkToUtf16Le(std::string_view gbk) {
  return Get(kUtf16, kGbk).Run(gbk, 1, kReplacementUtf16);
}

std::string Utf16LeToUtf8(std::string_view utf16le) {
  return Get(kUtf8, kUtf16).Run(EvenBytes(utf16le), kUtf16Unit, kReplacementUtf8);
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  return Get(kUtf16, kUtf8).Run(utf8, kUtf8Unit, kReplacementUtf16);
}

bool IsValidGbk(std::string_view gbk) {
  bool clean = true;
  Get(kUtf8, kGbk).Run(gbk, 1, kReplacementUtf8, &clean);
  return clean;
}

std::string FirstCharNotInGbk(std::string_view utf8) {
  Converter& toGbk = Get(kGbk, kUtf8);
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t end = Utf8CharEnd(utf8, at);
    const std::string_view one = utf8.substr(at, end - at);
    bool clean = true;
    toGbk.Run(one, kUtf8Unit, "?", &clean);
    if (!clean) return std::string(one);
    at = end;
  }
  return {};
}

}  // namespace orvanta::text
