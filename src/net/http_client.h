#pragma once
// One HTTP request over libcurl, bounded in time and size: the other side may be slow, down or
// answer with anything. Plain HTTP or HTTPS only, no redirects followed. The callers turn the
// answer into their own messages.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::net {

struct HttpLimits {
  std::chrono::milliseconds connect;  // until the connection is made
  std::chrono::milliseconds total;    // until the whole request has ended
  std::size_t maxAnswerBytes;         // the answer's body, at most
};

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"; "Name:" removes one libcurl would send
  HttpLimits limits;
  // When given, the transfer ends within about a second once it is set.
  const std::atomic<bool>* cancelled = nullptr;
  // Sends Accept-Encoding with every encoding libcurl can decode, and decodes the answer.
  bool acceptCompressed = false;
};

enum class HttpFailure {
  kNone,
  kNoClient,       // libcurl could not create a handle
  kTooLong,        // the answer grew past maxAnswerBytes
  kCannotConnect,  // no connection: refused, or the host or proxy not found
  kTimedOut,
  kTransfer,  // any other transfer error (also a cancelled one)
  kStatus,    // an answer with a status outside 2xx
};

struct HttpAnswer {
  HttpFailure failure = HttpFailure::kNone;
  long status = 0;            // the HTTP status, 0 when none came
  std::string body;           // the answer's bytes when it succeeded
  std::string transferError;  // libcurl's reason for kCannotConnect, kTimedOut and kTransfer

  bool Ok() const { return failure == HttpFailure::kNone; }
};

HttpAnswer HttpGet(const HttpRequest& request);
// Posts `body` as it is (the content type is one of the request's headers).
HttpAnswer HttpPost(const HttpRequest& request, std::string_view body);
// Posts one file as the multipart form part `part`, with that file name and content type.
HttpAnswer HttpPostFile(const HttpRequest& request, const std::string& part,
                        const std::string& fileName, const std::string& contentType,
                        std::string_view bytes);

}  // namespace orvanta::net
