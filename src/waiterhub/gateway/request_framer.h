#pragma once
// Cuts the byte stream of one device connection into requests. A request ends with
// "</orvanta>"; it is UTF-16LE when its second byte is 0 (or when it starts with the UTF-16LE
// byte-order mark), and the terminator is then looked for as UTF-16LE. Bytes after a terminator
// begin the next request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "waiterhub/gateway/gateway_limits.h"

namespace orvanta::waiterhub::gateway {

inline constexpr std::string_view kRequestTerminator = "</orvanta>";

struct FramedRequest {
  // GBK text. A UTF-16 request is converted and trimmed; a single-byte one is kept as received.
  std::string text;
  bool utf16 = false;
  // Bytes the request took on the wire, terminator included (for UTF-16: twice its characters).
  std::size_t receivedBytes = 0;
};

enum class FeedResult {
  kOk,  // every complete request was cut; what is pending is the start of the next one
  // `maxRequests` were cut: the bytes pending may hold more complete requests, cut by a later
  // Feed (an empty chunk will do).
  kLimitReached,
  // The pending request passed the cap: the caller closes the connection. Requests completed
  // before it in the same chunk are still delivered.
  kTooLarge,
};

class RequestFramer {
 public:
  explicit RequestFramer(std::size_t maxRequestBytes = kMaxFramedRequestBytes);

  // Adds a chunk of received bytes and appends the requests it completes to `complete`, at most
  // `maxRequests` of them (one read full of terminators must not become thousands of requests at
  // once). Each byte is searched once (plus the terminator's length - 1 at chunk edges).
  FeedResult Feed(std::string_view chunk, std::vector<FramedRequest>& complete,
                  std::size_t maxRequests = SIZE_MAX);

  // Bytes of the request still being received (or of requests held back by `maxRequests`), and
  // the memory the framer holds for them.
  std::size_t PendingBytes() const { return buffer_.size(); }
  std::size_t HeldBytes() const { return buffer_.empty() ? 0 : buffer_.capacity(); }
  std::size_t MaxRequestBytes() const { return maxRequestBytes_; }

 private:
  // End of the request that starts at `start`, searching from `from` on; npos when the
  // terminator has not arrived yet.
  std::size_t FindEnd(std::size_t start, std::size_t from, bool utf16) const;

  std::string buffer_;
  std::size_t searchFrom_ = 0;  // bytes before this position hold no terminator start
  std::size_t maxRequestBytes_;
};

}  // namespace orvanta::waiterhub::gateway
