// Feeds arbitrary bytes to the request framer in arbitrary chunks and checks that the cut does
// not depend on how the bytes arrived, that every byte is accounted for and that the envelope
// rules accept whatever comes out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "waiterhub/gateway/request_envelope.h"
#include "waiterhub/gateway/request_framer.h"

namespace {

using orvanta::waiterhub::gateway::AnalyseRequest;
using orvanta::waiterhub::gateway::FeedResult;
using orvanta::waiterhub::gateway::FramedRequest;
using orvanta::waiterhub::gateway::RequestFramer;
using orvanta::waiterhub::gateway::ResumeAnswer;

constexpr std::size_t kCap = 4096;  // small, so the refusal path is reached often

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte seeds the chunk sizes; the rest is the stream.
  unsigned seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  RequestFramer whole(kCap);
  std::vector<FramedRequest> expected;
  const FeedResult wholeResult = whole.Feed(stream, expected);

  RequestFramer pieces(kCap);
  std::vector<FramedRequest> got;
  FeedResult piecesResult = FeedResult::kOk;
  for (std::size_t at = 0; at < stream.size() && piecesResult == FeedResult::kOk;) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t chunk = 1 + (seed >> 16) % 97;
    piecesResult = pieces.Feed(stream.substr(at, chunk), got);
    at += chunk;
  }

  Check(wholeResult == piecesResult);
  Check(got.size() == expected.size());
  std::size_t accounted = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    Check(got[i].text == expected[i].text);
    Check(got[i].utf16 == expected[i].utf16);
    Check(got[i].receivedBytes == expected[i].receivedBytes);
    Check(got[i].receivedBytes <= kCap);
    if (!got[i].utf16) Check(got[i].text.ends_with("</orvanta>"));
    accounted += got[i].receivedBytes;

    for (bool oldVersion : {false, true}) {
      const auto envelope = AnalyseRequest(got[i].text, "192.168.1.20", oldVersion);
      Check(envelope.text.size() >= got[i].text.size());
      Check(!envelope.address.empty());
    }
    const std::string rest = ResumeAnswer(got[i].text, seed % 64);
    Check(rest.size() <= got[i].text.size());
  }
  if (wholeResult == FeedResult::kOk) {
    Check(accounted + pieces.PendingBytes() == stream.size());
    Check(pieces.PendingBytes() == whole.PendingBytes());
  }
  return 0;
}
