/*
 * Runs one HTTP GET, POST or multipart file upload, each on a fresh libcurl easy handle. Each
 * public function sets its method; Perform then applies the shared options and maps the libcurl
 * result and status to an HttpAnswer. Those options are the URL and headers, the time limits,
 * size-capped body collection, optional cancellation, http/https only and no redirects. libcurl's
 * global setup runs once, on the first handle created.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orvanta::net {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // call_once keeps the global init to one run even when first requests start on several threads
  // at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  std::size_t limit = 0;
  bool tooLong = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the body never passes the limit; returning 0 makes libcurl abort
  // with a write error.
  if (sink->body.size() + n > sink->limit) {
    sink->tooLong = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

// Called by libcurl during a transfer, at least about once a second: non-zero ends it.
int EndWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kTimedOut;
    default:
      return HttpFailure::kTransfer;
  }
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

CurlHandle NewHandle() {
  InitCurlOnce();
  return CurlHandle(curl_easy_init(), curl_easy_cleanup);
}

HttpAnswer NoClient() {
  HttpAnswer answer;
  answer.failure = HttpFailure::kNoClient;
  return answer;
}

// Runs the prepared request within the request's limits and collects the answer.
HttpAnswer Perform(CURL* h, const HttpRequest& request) {
  HeaderList headers(nullptr, curl_slist_free_all);
  for (const std::string& header : request.headers) {
    // curl_slist_append returns the list's head: only the first append's result is taken over,
    // later ones return the same head.
    curl_slist* list = curl_slist_append(headers.get(), header.c_str());
    // The list built so far stays with its holder, which frees it on return.
    if (!list) return NoClient();
    if (!headers) headers.reset(list);
  }
  Sink sink;
  sink.limit = request.limits.maxAnswerBytes;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.total.count()));
  // Keeps libcurl from using signals for its timeouts, as requests may run on threads other than
  // the main one.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (request.cancelled) {
    // Progress callbacks are off by default; turning them on is what lets EndWhenCancelled end the
    // transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, EndWhenCancelled);
    // The callback only loads the flag, so dropping const here writes nothing through it.
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancelled));
  }
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty string asks libcurl to offer every encoding it supports.
  if (request.acceptCompressed) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

  const CURLcode code = curl_easy_perform(h);
  HttpAnswer answer;
  // Read on every outcome, so a status that arrived is reported even with a failure; it stays 0
  // when none came.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  // Checked before the libcurl code: the abort from Collect shows as a write error, which would
  // otherwise read as kTransfer.
  if (sink.tooLong) {
    answer.failure = HttpFailure::kTooLong;
  } else if (code != CURLE_OK) {
    answer.failure = FailureOf(code);
    answer.transferError = curl_easy_strerror(code);
  } else if (answer.status < 200 || answer.status > 299) {
    answer.failure = HttpFailure::kStatus;
  } else {
    // The body is handed over only on success; failures carry an empty body.
    answer.body = std::move(sink.body);
  }
  return answer;
}

}  // namespace

HttpAnswer HttpGet(const HttpRequest& request) {
  CurlHandle curl = NewHandle();
  if (!curl) return NoClient();
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  return Perform(curl.get(), request);
}

HttpAnswer HttpPost(const HttpRequest& request, std::string_view body) {
  CurlHandle curl = NewHandle();
  if (!curl) return NoClient();
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // libcurl does not copy POSTFIELDS, and `body` outlives the transfer run just below. An empty
  // view may have no data pointer, hence "". The explicit size lets zero bytes through.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  return Perform(h, request);
}

HttpAnswer HttpPostFile(const HttpRequest& request, const std::string& part,
                        const std::string& fileName, const std::string& contentType,
                        std::string_view bytes) {
  CurlHandle curl = NewHandle();
  if (!curl) return NoClient();
  CURL* h = curl.get();
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(h), curl_mime_free);
  curl_mimepart* field = curl_mime_addpart(mime.get());
  curl_mime_name(field, part.c_str());
  curl_mime_filename(field, fileName.c_str());
  curl_mime_type(field, contentType.c_str());
  curl_mime_data(field, bytes.data(), bytes.size());
  curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
  return Perform(h, request);
}

}  // namespace orvanta::net
