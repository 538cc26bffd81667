/*
 * Wraps the net library's two kinds of POST behind one result type: RequestTo builds a request
 * carrying the caller's limits and accepting a compressed answer, each public call adds its own
 * headers or file part, and ResultOf turns the net answer into an HttpResult. Only a kNone answer
 * is ok and keeps the body. Every failure leaves the body empty and gets two texts: a long one for
 * the log and a short one for the status window.
 */
#include "shoplink/client/http_post.h"

#include "net/http_client.h"

namespace orvanta::shoplink::client {
namespace {

net::HttpRequest RequestTo(const std::string& url, const HttpLimits& limits) {
  net::HttpRequest request;
  request.url = url;
  request.limits = {limits.connect, limits.total, limits.maxAnswerBytes};
  request.acceptCompressed = true;
  return request;
}

// The answer, or why not: in full for the log, in a few words for the status window.
HttpResult ResultOf(net::HttpAnswer answer, const HttpLimits& limits) {
  // The status is copied before the switch, so a kStatus failure still reports the code that came.
  HttpResult result;
  result.status = answer.status;
  switch (answer.failure) {
    case net::HttpFailure::kNone:
      result.ok = true;
      result.body = std::move(answer.body);
      break;
    case net::HttpFailure::kNoClient:
      // This returns a fresh result, so the status is 0 here even if the answer carried one.
      return {false, 0, {}, "the HTTP client could not be created", "网络错误"};
    case net::HttpFailure::kTooLong:
      // With the default limit of 8u << 20 this reads "answer longer than 8388608 bytes".
      result.error = "answer longer than " + std::to_string(limits.maxAnswerBytes) + " bytes";
      result.brief = "应答过长";
      break;
    case net::HttpFailure::kCannotConnect:
    case net::HttpFailure::kTimedOut:
    case net::HttpFailure::kTransfer:
      result.error = answer.transferError;
      result.brief = answer.failure == net::HttpFailure::kCannotConnect ? "无法连接"
                     : answer.failure == net::HttpFailure::kTimedOut    ? "超时"
                                                                        : "网络错误";
      break;
    case net::HttpFailure::kStatus:
      // Here the brief and the error are the same text: a 500 answer gives "HTTP 500" in both.
      result.error = "HTTP " + std::to_string(result.status);
      result.brief = result.error;
      break;
  }
  return result;
}

}  // namespace

HttpResult HttpPost(const std::string& url, std::string_view contentType, std::string_view body,
                    const HttpLimits& limits) {
  net::HttpRequest request = RequestTo(url, limits);
  request.headers.push_back("Content-Type: " + std::string(contentType));
  // An Expect: 100-continue round trip only slows every post down.
  request.headers.emplace_back("Expect:");
  return ResultOf(net::HttpPost(request, body), limits);
}

HttpResult HttpPostFile(const std::string& url, const std::string& part,
                        const std::string& fileName, std::string_view bytes,
                        const HttpLimits& limits) {
  // The part is always typed image/jpeg, whatever fileName says, and no Content-Type or Expect
  // header is set here.
  return ResultOf(net::HttpPostFile(RequestTo(url, limits), part, fileName, "image/jpeg", bytes),
                  limits);
}

}  // namespace orvanta::shoplink::client
