#pragma once
// One HTTP POST over libcurl, bounded in time and size: the platform may be slow, down or answer
// with anything.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::shoplink::client {

struct HttpLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds total{30000};
  std::size_t maxAnswerBytes = 8u << 20;
};

struct HttpResult {
  bool ok = false;
  long status = 0;    // the HTTP status, 0 when none came
  std::string body;   // the answer's bytes when ok
  std::string error;  // why not, when !ok
  std::string brief;  // the same in a few words for the status window ("HTTP 500", "无法连接")
};

// Posts `body` to `url` with that content type. Anything but a 2xx answer within the limits is a
// failure with its reason.
HttpResult HttpPost(const std::string& url, std::string_view contentType, std::string_view body,
                    const HttpLimits& limits);

// Posts one file as the multipart form part `part` with the file name `fileName`.
HttpResult HttpPostFile(const std::string& url, const std::string& part,
                        const std::string& fileName, std::string_view bytes,
                        const HttpLimits& limits);

}  // namespace orvanta::shoplink::client
