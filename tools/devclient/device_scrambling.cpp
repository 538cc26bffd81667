#include "device_scrambling.h"

#include "device_base64.h"
#include "device_scrambler.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::devclient {

bool IsScramblingDevice(const DeviceRequest& request) {
  const std::string& dev = request.dev;
  return dev == "ipad" || dev == "iphone" || dev == "ipadhd" || dev == "ipadwait" ||
         request.uid.size() == 40;
}

void ScrambleRequest(DeviceRequest& request, std::string_view account, const ScrambleTable& table) {
  const std::string word = request.cmd;
  request.cmd = ToBase64(Scramble(word, request.uid, table));
  if (word != "login") return;
  for (std::size_t i = 0; i < request.fields.size() && i < 2; ++i) {
    Field& f = request.fields[i];
    // The gateway reads the unscrambled bytes as GBK.
    f.value = ToBase64(Scramble(text::Utf8ToGbk(f.value), account, table));
  }
}

std::optional<std::string> UnscrambleAnswer(std::string_view answer, std::string_view uid,
                                            const ScrambleTable& table) {
  std::string_view body = text::Trim(answer);
  constexpr std::string_view kEnd = "</orvanta>";
  if (body.empty() || body.front() == '<' || !body.ends_with(kEnd)) return std::nullopt;
  body.remove_suffix(kEnd.size());
  std::optional<std::string> bytes = FromBase64(text::Trim(body));
  if (!bytes) return std::nullopt;
  return Unscramble(*bytes, uid, table);
}

}  // namespace orvanta::devclient
