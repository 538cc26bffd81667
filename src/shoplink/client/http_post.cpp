#include "shoplink/client/http_post.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orvanta::shoplink::client {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string* body;
  std::size_t limit;
  bool tooBig = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body->size() + n > sink->limit) {
    sink->tooBig = true;
    return 0;  // stops the transfer
  }
  sink->body->append(data, n);
  return n;
}

// What a person at the status window needs to know of a transfer that failed.
const char* BriefOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "无法连接";
    case CURLE_OPERATION_TIMEDOUT:
      return "超时";
    default:
      return "网络错误";
  }
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

CurlHandle NewHandle() {
  InitCurlOnce();
  return CurlHandle(curl_easy_init(), curl_easy_cleanup);
}

// Runs the prepared request within the limits and collects the answer.
HttpResult Perform(CURL* h, const std::string& url, const HttpLimits& limits) {
  HttpResult result;
  std::string answer;
  Sink sink{&answer, limits.maxAnswerBytes};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

  const CURLcode code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  if (sink.tooBig) {
    result.error = "answer longer than " + std::to_string(limits.maxAnswerBytes) + " bytes";
    result.brief = "应答过长";
    return result;
  }
  if (code != CURLE_OK) {
    result.error = curl_easy_strerror(code);
    result.brief = BriefOf(code);
    return result;
  }
  if (result.status < 200 || result.status > 299) {
    result.error = "HTTP " + std::to_string(result.status);
    result.brief = result.error;
    return result;
  }
  result.ok = true;
  result.body = std::move(answer);
  return result;
}

}  // namespace

HttpResult HttpPost(const std::string& url, std::string_view contentType, std::string_view body,
                    const HttpLimits& limits) {
  CurlHandle curl = NewHandle();
  if (!curl) return {false, 0, {}, "the HTTP client could not be created", "网络错误"};
  const std::string header = "Content-Type: " + std::string(contentType);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, header.c_str()), curl_slist_free_all);
  // An Expect: 100-continue round trip only slows every post down.
  curl_slist_append(headers.get(), "Expect:");
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  return Perform(h, url, limits);
}

HttpResult HttpPostFile(const std::string& url, const std::string& part,
                        const std::string& fileName, std::string_view bytes,
                        const HttpLimits& limits) {
  CurlHandle curl = NewHandle();
  if (!curl) return {false, 0, {}, "the HTTP client could not be created", "网络错误"};
  CURL* h = curl.get();
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(h), curl_mime_free);
  curl_mimepart* field = curl_mime_addpart(mime.get());
  curl_mime_name(field, part.c_str());
  curl_mime_filename(field, fileName.c_str());
  curl_mime_type(field, "image/jpeg");
  curl_mime_data(field, bytes.data(), bytes.size());
  curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
  return Perform(h, url, limits);
}

}  // namespace orvanta::shoplink::client
