/*
 * Applies the waiterhub protocol's device scrambling to outgoing requests and reverses it on
 * answers, carrying the scrambled bytes as Base64. ScrambleRequest overwrites cmd and, for login,
 * the first two field values in place. Running it again would scramble the already scrambled
 * values, so it runs once, after the fields are final.
 */
#include "device_scrambling.h"

#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/protocol/base64.h"

namespace orvanta::devclient {

bool IsScramblingDevice(const DeviceRequest& request) {
  return waiterhub::protocol::IsScramblingDevice(request.dev, request.uid);
}

void ScrambleRequest(DeviceRequest& request, std::string_view account,
                     const waiterhub::protocol::ScrambleTable& table) {
  const std::string word = request.cmd;
  request.cmd =
      waiterhub::protocol::EncodeBase64(waiterhub::protocol::Scramble(word, request.uid, table));
  // The check uses the saved plain word, since request.cmd now holds its Base64.
  if (word != "login") return;
  for (std::size_t i = 0; i < request.fields.size() && i < 2; ++i) {
    Field& f = request.fields[i];
    // The gateway reads the unscrambled bytes as GBK.
    f.value = waiterhub::protocol::EncodeBase64(
        waiterhub::protocol::Scramble(text::Utf8ToGbk(f.value), account, table));
  }
}

std::optional<std::string> UnscrambleAnswer(std::string_view answer, std::string_view uid,
                                            const waiterhub::protocol::ScrambleTable& table) {
  std::string_view body = text::Trim(answer);
  constexpr std::string_view kEnd = "</orvanta>";
  // An answer that starts with '<' is plain XML and is left to the caller as it is.
  if (body.empty() || body.front() == '<' || !body.ends_with(kEnd)) return std::nullopt;
  body.remove_suffix(kEnd.size());
  std::optional<std::string> bytes = waiterhub::protocol::DecodeBase64(text::Trim(body));
  if (!bytes) return std::nullopt;
  return waiterhub::protocol::Unscramble(*bytes, uid, table);
}

}  // namespace orvanta::devclient
