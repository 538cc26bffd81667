/*
 * Checks RequestFramer, which cuts the bytes read from one connection into whole requests, each
 * ending at "</orvanta>". Feed appends a chunk, moves each completed request into the caller's
 * vector and keeps the unfinished tail: PendingBytes is that tail and HeldBytes the memory kept
 * for it. A UTF-16LE stream is recognised, matched only on character boundaries and delivered in
 * GBK, together with the bytes it took on the wire. A cap refuses oversized requests, and an
 * optional count limits how many requests one call cuts, the rest kept for later calls.
 */
#include "waiterhub/gateway/request_framer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/gbk.h"
#include "text/codec.h"

namespace orvanta::waiterhub::gateway {
namespace {

using testing::G;

// kCheck has no declaration and is still framed as a request of its own, since only the terminator
// ends a request.
const std::string kLogin =
    R"(<?xml version="1.0" encoding="GBK"?><orvanta UID="A1" cmd="login"><data/></orvanta>)";
const std::string kCheck = R"(<orvanta UID="B2" cmd="check"><data/></orvanta>)";

// Gives the UTF-16LE bytes a device would send for the text.
std::string Utf16(std::string_view utf8) { return text::Utf8ToUtf16Le(utf8); }

// Feeds the chunks one after the other and collects the texts of the completed requests.
std::vector<FramedRequest> FeedAll(RequestFramer& framer, const std::vector<std::string>& chunks,
                                   FeedResult* last = nullptr) {
  std::vector<FramedRequest> complete;
  for (const std::string& chunk : chunks) {
    FeedResult r = framer.Feed(chunk, complete);
    if (last) *last = r;
  }
  return complete;
}

std::vector<std::string> Texts(const std::vector<FramedRequest>& requests) {
  std::vector<std::string> texts;
  for (const FramedRequest& r : requests) texts.push_back(r.text);
  return texts;
}

struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> expected;
  std::size_t pendingAfter;
};

TEST(RequestFramer, CutsSingleByteStreamsIntoRequests) {
  const std::string first = kLogin.substr(0, 30);
  const std::string rest = kLogin.substr(30);
  const std::size_t cut = kLogin.size() - 6;  // inside "</orvanta>"
  // The "terminator split" cut falls after "</or", so the terminator must be matched across two
  // chunks. "Not yet complete" keeps the whole cut pending, and "two and the start of a third"
  // leaves the 4 bytes of "<orv". Bytes after a terminator, even a lone line end, open the next
  // request.
  const std::vector<SplitCase> cases = {
      {"whole", {kLogin}, {kLogin}, 0},
      {"two segments", {first, rest}, {kLogin}, 0},
      {"terminator split", {kLogin.substr(0, cut), kLogin.substr(cut)}, {kLogin}, 0},
      {"not yet complete", {kLogin.substr(0, cut)}, {}, cut},
      {"two in one chunk", {kLogin + kCheck}, {kLogin, kCheck}, 0},
      {"two and the start of a third", {kLogin + kCheck + "<orv"}, {kLogin, kCheck}, 4},
      {"line end starts the next request", {kLogin + "\r\n", kCheck}, {kLogin, "\r\n" + kCheck}, 0},
      {"next request completed by a later chunk",
       {kLogin + kCheck.substr(0, 20), kCheck.substr(20)},
       {kLogin, kCheck},
       0},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    RequestFramer framer;
    FeedResult result = FeedResult::kOk;
    std::vector<FramedRequest> requests = FeedAll(framer, c.chunks, &result);
    EXPECT_EQ(result, FeedResult::kOk);
    EXPECT_EQ(Texts(requests), c.expected);
    EXPECT_EQ(framer.PendingBytes(), c.pendingAfter);
    for (const FramedRequest& r : requests) {
      EXPECT_FALSE(r.utf16);
      // Single-byte input is delivered as received, so receivedBytes equals the text's length.
      EXPECT_EQ(r.receivedBytes, r.text.size());
    }
  }
}

TEST(RequestFramer, OneByteAtATimeGivesEachRequestOnceAfterItsLastByte) {
  const std::string stream = kLogin + kCheck;
  RequestFramer framer;
  std::vector<FramedRequest> requests;
  std::vector<std::size_t> completedAt;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const std::size_t before = requests.size();
    ASSERT_EQ(framer.Feed(stream.substr(i, 1), requests), FeedResult::kOk);
    // Records how many bytes had been fed when a request came out, so each request must appear at
    // the byte that ends its terminator, not earlier or later.
    if (requests.size() != before) completedAt.push_back(i + 1);
  }
  EXPECT_EQ(Texts(requests), (std::vector<std::string>{kLogin, kCheck}));
  EXPECT_EQ(completedAt, (std::vector<std::size_t>{kLogin.size(), stream.size()}));
}

TEST(RequestFramer, Utf16RequestIsConvertedToGbkAndTrimmed) {
  const std::string body =
      R"(<orvanta UID="C3" cmd="adddish"><data><a>红烧肉</a></data></orvanta>)";
  // The two leading spaces are trimmed from the text yet counted in receivedBytes. The cuts fall
  // after byte 1 and byte 7, inside a character, and 3 bytes before the end, inside the
  // terminator; the framer must bridge each cut and keep its character alignment.
  const std::string wire = Utf16("  " + body);
  for (std::size_t cut : {std::size_t{1}, std::size_t{7}, wire.size() - 3}) {
    SCOPED_TRACE(cut);
    RequestFramer framer;
    std::vector<FramedRequest> requests =
        FeedAll(framer, {wire.substr(0, cut), wire.substr(cut) + Utf16("\r\n")});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].utf16);
    EXPECT_EQ(requests[0].text, G(body));
    EXPECT_EQ(requests[0].receivedBytes, wire.size());
    // The line end after the terminator is the start of the next (UTF-16) request.
    EXPECT_EQ(framer.PendingBytes(), 4u);
  }
}

TEST(RequestFramer, Utf16ByteOrderMarkIsRecognisedAndDropped) {
  const std::string body = R"(<orvanta UID="C3" cmd="check"><data/></orvanta>)";
  RequestFramer framer;
  // A leading FF FE byte-order mark marks the stream as UTF-16 and is left out of the text, so the
  // ASCII body comes out unchanged.
  std::vector<FramedRequest> requests = FeedAll(framer, {"\xFF\xFE" + Utf16(body)});
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].utf16);
  EXPECT_EQ(requests[0].text, body);
}

TEST(RequestFramer, Utf16TerminatorBytesBetweenCharactersDoNotEndTheRequest) {
  // Characters whose bytes, read from an odd offset, spell "</orvanta>" in UTF-16LE.
  std::string misaligned = std::string("\x41", 1);
  // Each terminator character followed by a zero byte, one byte after the odd 0x41, reads as
  // UTF-16LE "</orvanta>" but out of step with the real characters.
  for (char c : std::string("</orvanta>")) misaligned += std::string(1, c) + std::string(1, '\0');
  misaligned += std::string("\x4E", 1);  // completes the last character
  const std::string wire =
      Utf16("<orvanta cmd=\"check\"><data>") + misaligned + Utf16("</data></orvanta>");
  // The stream has an even length and its only terminator on character boundaries is the last, so
  // it must give one request of all its bytes with nothing pending.
  ASSERT_EQ(wire.size() % 2, 0u);
  RequestFramer framer;
  std::vector<FramedRequest> requests = FeedAll(framer, {wire});
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].receivedBytes, wire.size());
  EXPECT_EQ(framer.PendingBytes(), 0u);
}

TEST(RequestFramer, RandomSplitsOfAMixedStreamGiveTheSameRequests) {
  const std::string utf16Body = R"(<orvanta UID="D4" cmd="deskstate"><data>桌</data></orvanta>)";
  // Single-byte, then UTF-16, then single-byte again: the framer must switch encoding per request.
  // Feeding the stream whole gives the reference list.
  const std::string stream = kLogin + kCheck + Utf16(utf16Body) + kLogin;
  RequestFramer whole;
  const std::vector<FramedRequest> expected = FeedAll(whole, {stream});
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_TRUE(expected[2].utf16);

  // The fixed seed gives the same 200 rounds of chunk sizes from 1 to 40 on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    RequestFramer framer;
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 40)(random);
      chunks.push_back(stream.substr(at, size));
      at += size;
    }
    const std::vector<FramedRequest> got = FeedAll(framer, chunks);
    ASSERT_EQ(Texts(got), Texts(expected)) << "round " << round;
    EXPECT_EQ(framer.PendingBytes(), 0u);
  }
}

TEST(RequestFramer, RequestsPastTheCapAreRefused) {
  const std::size_t cap = 64;
  {
    SCOPED_TRACE("pending request grows past the cap");
    RequestFramer framer(cap);
    std::vector<FramedRequest> requests;
    // Exactly cap pending bytes are accepted. One byte more is refused, and the pending bytes are
    // dropped rather than kept.
    EXPECT_EQ(framer.Feed(std::string(cap, 'x'), requests), FeedResult::kOk);
    EXPECT_EQ(framer.Feed("x", requests), FeedResult::kTooLarge);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(framer.PendingBytes(), 0u);
  }
  {
    SCOPED_TRACE("a complete request longer than the cap");
    RequestFramer framer(cap);
    std::vector<FramedRequest> requests;
    // The first kCheck completes within the cap. The next request (64 spaces, then kCheck) is
    // longer than 64 and is refused.
    EXPECT_EQ(framer.Feed(kCheck + std::string(cap, ' ') + kCheck, requests),
              FeedResult::kTooLarge);
    // The request before the refused one was complete and is still delivered.
    EXPECT_EQ(Texts(requests), (std::vector<std::string>{kCheck}));
  }
  {
    SCOPED_TRACE("a request of exactly the cap");
    // With the cap set to the request's own size the request passes, so a request may be exactly
    // as long as the cap.
    RequestFramer framer(kLogin.size());
    std::vector<FramedRequest> requests;
    EXPECT_EQ(framer.Feed(kLogin, requests), FeedResult::kOk);
    EXPECT_EQ(requests.size(), 1u);
  }
}

TEST(RequestFramer, DefaultCapHoldsLargeRequestsAndRefusesLargerOnes) {
  RequestFramer framer;
  std::vector<FramedRequest> requests;
  // A request of just over 1 MiB fits under the default cap.
  const std::string big =
      "<orvanta cmd=\"x\"><data>" + std::string(1 << 20, 'a') + "</data></orvanta>";
  EXPECT_EQ(framer.Feed(big, requests), FeedResult::kOk);
  ASSERT_EQ(requests.size(), 1u);
  const std::string piece(64 * 1024, 'b');
  FeedResult result = FeedResult::kOk;
  std::size_t fed = 0;
  // Feeds 64 KiB pieces that never end a request. The refusal must come only once the total fed is
  // past kMaxFramedRequestBytes, not while it is still within it.
  while (result == FeedResult::kOk && fed <= kMaxFramedRequestBytes) {
    result = framer.Feed(piece, requests);
    fed += piece.size();
  }
  EXPECT_EQ(result, FeedResult::kTooLarge);
  EXPECT_GT(fed, kMaxFramedRequestBytes);
}

TEST(RequestFramer, CutsNoMoreRequestsThanAskedAndKeepsTheRestForLater) {
  // One read full of bare terminators is thousands of requests: they come out a few at a time.
  std::string stream;
  // 6500 bare terminators make 6500 requests of 10 bytes each. The limit of 64 cuts 640 bytes, and
  // everything after them stays pending.
  for (int i = 0; i < 6500; ++i) stream += "</orvanta>";
  stream += kCheck.substr(0, 10);
  RequestFramer framer;
  std::vector<FramedRequest> requests;
  EXPECT_EQ(framer.Feed(stream, requests, 64), FeedResult::kLimitReached);
  EXPECT_EQ(requests.size(), 64u);
  EXPECT_EQ(framer.PendingBytes(), stream.size() - 640);

  // Later calls go on where the last stopped, an empty chunk being enough.
  std::size_t total = requests.size();
  for (FeedResult r = FeedResult::kLimitReached; r == FeedResult::kLimitReached;) {
    requests.clear();
    // An empty chunk makes Feed go on cutting from the held bytes. Looping until it returns kOk
    // drains the other 6436 terminators and leaves the 10-byte start of kCheck pending.
    r = framer.Feed({}, requests, 1000);
    total += requests.size();
    for (const FramedRequest& request : requests) EXPECT_EQ(request.text, "</orvanta>");
  }
  EXPECT_EQ(total, 6500u);
  EXPECT_EQ(framer.PendingBytes(), 10u);
  requests.clear();
  // The rest of kCheck completes it; a limit of 1 is enough, and the result is kOk because nothing
  // else remains to cut.
  EXPECT_EQ(framer.Feed(kCheck.substr(10), requests, 1), FeedResult::kOk);
  EXPECT_EQ(Texts(requests), std::vector<std::string>{kCheck});
  EXPECT_EQ(framer.PendingBytes(), 0u);
}

TEST(RequestFramer, HoldsMemoryForWhatIsPendingNotForTheLargestRequestSeen) {
  RequestFramer framer;
  std::vector<FramedRequest> requests;
  const std::string big = "<orvanta>" + std::string(1 << 20, 'a') + "</orvanta>";
  framer.Feed(big.substr(0, 600000), requests);
  EXPECT_GE(framer.HeldBytes(), 600000u);
  framer.Feed(big.substr(600000), requests);
  ASSERT_EQ(requests.size(), 1u);
  // Once the large request is delivered, nothing is held.
  EXPECT_EQ(framer.HeldBytes(), 0u);

  framer.Feed(big.substr(0, 600000), requests);
  // After a second large request only the 4 bytes of "<orv" are pending, so the held memory must
  // drop below 64 KiB instead of keeping a megabyte-sized buffer.
  framer.Feed(big.substr(600000) + "<orv", requests);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(framer.PendingBytes(), 4u);
  EXPECT_LT(framer.HeldBytes(), 64u * 1024);
}

TEST(RequestFramer, LimitOfUtf16RequestsKeepsTheirAlignment) {
  const std::string one = Utf16(kCheck);
  RequestFramer framer;
  std::vector<FramedRequest> requests;
  // Of three UTF-16 requests with a limit of 2, two come out. The third is held at a character
  // boundary, so a later call with an empty chunk still delivers it converted back to kCheck.
  EXPECT_EQ(framer.Feed(one + one + one, requests, 2), FeedResult::kLimitReached);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(framer.Feed({}, requests, 2), FeedResult::kOk);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[2].utf16);
  EXPECT_EQ(requests[2].text, kCheck);
}

}  // namespace
}  // namespace orvanta::waiterhub::gateway
