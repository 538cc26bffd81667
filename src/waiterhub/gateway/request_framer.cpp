#include "waiterhub/gateway/request_framer.h"

#include <algorithm>

#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::waiterhub::gateway {
namespace {

constexpr char kUtf16TerminatorBytes[] = "<\0/\0o\0r\0v\0a\0n\0t\0a\0>\0";
constexpr std::string_view kUtf16Terminator(kUtf16TerminatorBytes,
                                            sizeof kUtf16TerminatorBytes - 1);
constexpr std::string_view kUtf16Bom("\xFF\xFE", 2);
constexpr std::size_t kKeptBufferBytes = 64 * 1024;

bool IsUtf16(std::string_view request) {
  return request.size() >= 2 && (request[1] == '\0' || request.substr(0, 2) == kUtf16Bom);
}

FramedRequest MakeRequest(std::string_view bytes, bool utf16) {
  FramedRequest request;
  request.utf16 = utf16;
  request.receivedBytes = bytes.size();
  if (utf16) {
    if (bytes.substr(0, 2) == kUtf16Bom) bytes.remove_prefix(2);
    request.text = std::string(text::Trim(text::Utf16LeToGbk(bytes)));
  } else {
    request.text = std::string(bytes);
  }
  return request;
}

}  // namespace

RequestFramer::RequestFramer(std::size_t maxRequestBytes)
    : maxRequestBytes_(std::max(maxRequestBytes, kUtf16Terminator.size())) {}

std::size_t RequestFramer::FindEnd(std::size_t start, std::size_t from, bool utf16) const {
  const std::string_view buffer(buffer_);
  if (!utf16) {
    const std::size_t at = buffer.find(kRequestTerminator, from);
    return at == std::string_view::npos ? at : at + kRequestTerminator.size();
  }
  // UTF-16 characters start at even offsets from the request's first byte; a match that
  // straddles two characters is no terminator.
  if ((from - start) % 2 != 0) --from;
  for (std::size_t at = buffer.find(kUtf16Terminator, from); at != std::string_view::npos;
       at = buffer.find(kUtf16Terminator, at + 1)) {
    if ((at - start) % 2 == 0) return at + kUtf16Terminator.size();
  }
  return std::string_view::npos;
}

FeedResult RequestFramer::Feed(std::string_view chunk, std::vector<FramedRequest>& complete,
                               std::size_t maxRequests) {
  buffer_.append(chunk);
  std::size_t start = 0;  // first byte of the request being cut
  FeedResult result = FeedResult::kOk;
  for (std::size_t cut = 0; buffer_.size() - start >= 2; ++cut) {
    if (cut == maxRequests) {
      result = FeedResult::kLimitReached;
      break;
    }
    const bool utf16 = IsUtf16(std::string_view(buffer_).substr(start, 2));
    const std::size_t end = FindEnd(start, std::max(searchFrom_, start), utf16);
    if (end == std::string_view::npos) {
      const std::size_t pending = buffer_.size() - start;
      const std::size_t overlap = (utf16 ? kUtf16Terminator.size() : kRequestTerminator.size()) - 1;
      searchFrom_ = buffer_.size() - std::min(pending, overlap);
      if (pending > maxRequestBytes_) result = FeedResult::kTooLarge;
      break;
    }
    if (end - start > maxRequestBytes_) {
      result = FeedResult::kTooLarge;
      break;
    }
    complete.push_back(MakeRequest(std::string_view(buffer_).substr(start, end - start), utf16));
    start = end;
    searchFrom_ = end;
  }
  if (result == FeedResult::kTooLarge) {
    std::string().swap(buffer_);
    searchFrom_ = 0;
    return result;
  }
  buffer_.erase(0, start);
  searchFrom_ = searchFrom_ > start ? searchFrom_ - start : 0;
  // A large request leaves a large buffer behind: give it back once most of it is unused, so that
  // a connection holds memory for what it is sending now, not for the largest it ever sent.
  if (buffer_.empty()) {
    std::string().swap(buffer_);
  } else if (buffer_.capacity() > kKeptBufferBytes && buffer_.size() < buffer_.capacity() / 4) {
    buffer_.shrink_to_fit();
  }
  return result;
}

}  // namespace orvanta::waiterhub::gateway
