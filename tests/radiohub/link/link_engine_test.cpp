/*
 * Exercises LinkEngine through a fixture that stands in for the serial ports, the translator and
 * the clock. Make builds one station per entry, with hooks that record every frame written, note
 * every dispatch and read the fake time now_. Send advances that time and feeds bytes, and Silence
 * moves it past the engine's next deadline and ticks. Expected frames are compared as hex. In
 * every poll and code shown, each number byte is followed by its complement, as 0xC9 for handset
 * 201 followed by 0x36.
 */
#include "radiohub/link/link_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "radiohub/link/answer_layout.h"
#include "radiohub/link/wire_format.h"
#include "radiohub/support/hex_bytes.h"

namespace orvanta::radiohub::link {
namespace {

using testing::Hex;
using testing::ToHex;

// Frames as a handset of the tests sends them.
std::string Data(std::uint8_t n, std::uint8_t code, int count, int number, std::string_view data) {
  return BuildDataFrame(n, code, std::uint8_t(count), std::uint8_t(number), data);
}

class LinkEngineTest : public ::testing::Test {
 protected:
  struct Write {
    std::size_t port;
    std::string hex;
  };

  // One station per entry, with the handset numbers given.
  void Make(const std::vector<std::vector<std::string>>& stations) {
    std::vector<TMComDcj> table;
    // Station i is served on port index i, so an empty entry still takes a port number; ports are
    // named Com1 upward and all start open.
    for (std::size_t i = 0; i < stations.size(); ++i) {
      TMComDcj station;
      station.PortName = "Com" + std::to_string(i + 1);
      station.Open = true;
      for (const std::string& number : stations[i]) {
        TDcjXx handset;
        handset.MachineNo = number;
        station.Handsets.push_back(handset);
      }
      table.push_back(std::move(station));
    }
    LinkHooks hooks;
    // Make does not clear writes_, so frames recorded under an earlier engine stay until the next
    // Take.
    hooks.write = [this](std::size_t port, std::string_view frame) {
      writes_.push_back({port, ToHex(frame)});
    };
    hooks.dispatch = [this](std::size_t port) {
      dispatched_.push_back(port);
      if (onDispatch_) onDispatch_(port);
    };
    hooks.clock = [this] { return now_; };
    engine_ = std::make_unique<LinkEngine>(std::move(table), std::move(hooks));
  }

  // What was written since the last call, port by port.
  std::vector<Write> Take() { return std::exchange(writes_, {}); }
  // Take empties the whole record, so writes to other ports are dropped rather than kept for a
  // later call.
  std::vector<std::string> TakeHex(std::size_t port = 0) {
    std::vector<std::string> out;
    for (const Write& w : Take()) {
      if (w.port == port) out.push_back(w.hex);
    }
    return out;
  }
  // Lets the no-answer interval of every station run out once.
  void Silence() {
    // The time is set strictly past the deadline, because a Tick at exactly NextDeadline does
    // nothing, as the first test checks.
    now_ = engine_->NextDeadline() + 1;
    engine_->Tick();
  }
  void Send(std::string_view bytes, std::size_t port = 0) {
    now_ += 1;
    engine_->Receive(port, bytes);
  }
  // The translator's part for the tests: an answer of `pages` packets for every request with a
  // code above 4.
  void AnswerWith(std::vector<std::string> pages) {
    // pages is captured by value, so the lambda keeps its own copy. CurrentCode 0 means the
    // handset only echoed its poll. ScreenNavigation claims codes 0 to 2 and the screen moves,
    // leaving SendAnswer for real requests.
    onDispatch_ = [this, pages](std::size_t port) {
      TDcjXx& h = engine_->CurrentHandset(port);
      if (h.CurrentCode == 0) return;
      if (h.CurrentCode > 4) h.AnswerCode = h.CurrentCode;
      if (!engine_->ScreenNavigation(port)) engine_->SendAnswer(port, pages);
    };
  }

  double now_ = 1000;
  std::vector<Write> writes_;
  std::vector<std::size_t> dispatched_;
  std::function<void(std::size_t)> onDispatch_;
  std::unique_ptr<LinkEngine> engine_;
};

TEST_F(LinkEngineTest, PollsEveryHandsetOfEveryStationInTurn) {
  Make({{"201", "202"}, {}, {"203"}});
  // The empty station on port 1 is never polled, so the writes go only to ports 0 and 2.
  engine_->InitialPoll();
  std::vector<Write> w = Take();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].port, 0u);
  EXPECT_EQ(w[0].hex, "00 C9 36 FF");
  EXPECT_EQ(w[1].port, 2u);
  EXPECT_EQ(w[1].hex, "00 CB 34 FF");

  // The interval counts from the end of the transmission: 4 + 8 bytes at 960 bytes/s.
  EXPECT_DOUBLE_EQ(engine_->NextDeadline(), 1000 + 12.5 + 60);
  now_ = 1000 + 12.5 + 60;
  engine_->Tick();
  EXPECT_TRUE(Take().empty());  // not yet exceeded

  // Station 0 moves on to 202, while station 2, with one handset, repeats 203. A third silence
  // wraps station 0 back to 201, and nothing is dispatched because no handset replied.
  Silence();
  w = Take();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].hex, "00 CA 35 FF");  // 202
  EXPECT_EQ(w[1].hex, "00 CB 34 FF");  // 203 again: the only handset of its station
  Silence();
  EXPECT_EQ(TakeHex(0), std::vector<std::string>{"00 C9 36 FF"});
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(LinkEngineTest, AHandsetWithNothingToSayEndsItsTurnAtTheNextSilence) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  // A handset echoing its own poll is dispatched with CurrentCode 0; the engine writes nothing and
  // keeps the turn until the no-answer interval runs out.
  Send(Hex("00 C9 36 FF"));
  ASSERT_EQ(dispatched_.size(), 1u);
  EXPECT_EQ(engine_->CurrentHandset(0).CurrentCode, 0);
  EXPECT_TRUE(Take().empty());
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
}

TEST_F(LinkEngineTest, ARequestWithoutDataIsAnsweredPacketByPacket) {
  Make({{"201", "202"}});
  AnswerWith({"first", "second"});
  engine_->InitialPoll();
  Take();
  // The answer goes out as packet 1 of 2 and then packet 2 of 2, each only after the code-1
  // confirmation of the one before, and the station's State stays 1 while delivery is under way.
  Send(Hex("00 C9 36 1A E5 FF"));  // query, code 26
  ASSERT_EQ(dispatched_.size(), 1u);
  EXPECT_EQ(engine_->CurrentHandset(0).CurrentCode, 26);
  EXPECT_EQ(TakeHex(), std::vector<std::string>{ToHex(Data(201, 26, 2, 1, "first"))});
  EXPECT_EQ(engine_->Station(0).State, 1);

  Send(Hex("00 C9 36 01 FE FF"));  // confirmed
  EXPECT_EQ(TakeHex(), std::vector<std::string>{ToHex(Data(201, 26, 2, 2, "second"))});
  Send(Hex("00 C9 36 01 FE FF"));  // confirmed: the answer is complete, the turn passes on
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
  EXPECT_EQ(engine_->Station(0).State, 0);
  EXPECT_EQ(engine_->DataFramesBuilt(), 2u);
}

TEST_F(LinkEngineTest, ARequestInSeveralPacketsIsAssembled) {
  Make({{"201"}});
  std::string assembled;
  onDispatch_ = [&](std::size_t) { assembled = engine_->Station(0).Assembled; };
  engine_->InitialPoll();
  Take();

  const std::string confirm = "00 C9 36 01 FE FF";
  // Every packet but the last is acknowledged with code 1 and nothing is dispatched; the final
  // one, number 3 of 3, triggers the dispatch with the three data parts joined.
  Send(Data(201, 18, 3, 1, "record-one"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{confirm});
  EXPECT_EQ(engine_->CurrentHandset(0).CurrentCode, 18);
  // The handset missed the confirmation and sends packet 1 again: confirmed, kept once.
  Send(Data(201, 18, 3, 1, "record-one"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{confirm});
  Send(Data(201, 18, 3, 2, "record-two"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{confirm});
  EXPECT_TRUE(dispatched_.empty());
  Send(Data(201, 18, 3, 3, "record-3"));
  ASSERT_EQ(dispatched_.size(), 1u);
  EXPECT_EQ(assembled, "record-onerecord-tworecord-3");
  // RecordLength matches the 8 bytes of the final packet's data, not the 28 assembled.
  EXPECT_EQ(engine_->CurrentHandset(0).RecordLength, 8u);
  EXPECT_EQ(engine_->Station(0).PacketCount, 2);
}

TEST_F(LinkEngineTest, PacketsOutOfSequenceAreRetried) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  // Code 2 asks the handset to send the expected packet again.
  const std::string resend = "00 C9 36 02 FD FF";
  Send(Data(201, 18, 3, 1, "one"));
  Take();
  Send(Data(201, 18, 3, 3, "three"));  // packet 2 was lost
  EXPECT_EQ(TakeHex(), std::vector<std::string>{resend});
  Send(Data(201, 18, 3, 2, "two"));
  Send(Data(201, 18, 3, 2, "two"));  // a repeated packet before the last: confirmed again
  Take();
  // A final packet repeated (its number is the count already accepted) is no answer.
  Send(Data(201, 18, 2, 2, "two"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{resend});
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(LinkEngineTest, ADamagedPacketIsAskedForAgainAndThenAccepted) {
  Make({{"201"}});
  engine_->InitialPoll();
  Take();
  Send(Data(201, 18, 2, 1, "one"));
  Take();
  std::string damaged = Data(201, 18, 2, 2, "two");
  // Flipping the low bit of the byte before the end marker spoils the checksum, which costs one
  // retry; the clean copy then completes the two-packet request.
  damaged[damaged.size() - 2] ^= 1;  // checksum
  Send(damaged);
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 C9 36 02 FD FF"});
  EXPECT_EQ(engine_->Station(0).RetryCount, 1);
  Send(Data(201, 18, 2, 2, "two"));
  ASSERT_EQ(dispatched_.size(), 1u);
  EXPECT_EQ(engine_->Station(0).Assembled, "onetwo");
}

TEST_F(LinkEngineTest, ARequestCutShortIsRetriedTwiceThenAbandoned) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  Send(Data(201, 18, 2, 1, "one"));
  Take();
  // Packet 2 stops with no end byte. Each of the first two silences asks again with code 2, and
  // the third gives up, drops the partial request and polls 202.
  Send(Hex("00 C9 36 12 ED 05 02"));  // packet 2 cut short: silence follows
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 C9 36 02 FD FF"});
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 C9 36 02 FD FF"});
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
  EXPECT_TRUE(engine_->Station(0).Assembled.empty());
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(LinkEngineTest, AHandsetThatNeverConfirmsGetsThePacketThreeTimes) {
  Make({{"201", "202"}});
  AnswerWith({"only"});
  engine_->InitialPoll();
  Take();
  // The single packet goes out once on the query and again at each of the next two silences; the
  // third silence abandons it and polls 202.
  Send(Hex("00 C9 36 1A E5 FF"));
  const std::string packet = ToHex(Data(201, 26, 1, 1, "only"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet});
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet});
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet});
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
  // A handset asking to resend gets the packet again as well.
  Send(Hex("00 CA 35 1A E5 FF"));
  Take();
  Send(Hex("00 CA 35 02 FD FF"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{ToHex(Data(202, 26, 1, 1, "only"))});
}

TEST_F(LinkEngineTest, AnswersOfOneScreenAndOneMore) {
  Make({{"201"}});
  std::vector<std::string> fivePackets;
  for (int i = 1; i <= 5; ++i) fivePackets.push_back("p" + std::to_string(i));
  AnswerWith(fivePackets);
  engine_->InitialPoll();
  Take();
  const std::string confirm = Hex("00 C9 36 01 FE FF");
  auto packet = [](int number, const char* data) { return ToHex(Data(201, 26, 5, number, data)); };

  // Four packets make one screen. After the fourth is confirmed the turn passes, here back to 201
  // as the only handset, while the fifth page stays for screen moves. Every packet carries the
  // count 5 of the whole answer.
  Send(Hex("00 C9 36 1A E5 FF"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet(1, "p1")});
  for (int i = 2; i <= 4; ++i) {
    Send(confirm);
    EXPECT_EQ(TakeHex(), std::vector<std::string>{packet(i, ("p" + std::to_string(i)).c_str())});
  }
  Send(confirm);  // the first screen is complete: the turn passes on
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 C9 36 FF"});

  Send(Hex("00 C9 36 04 FB FF"));  // next screen
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet(5, "p5")});
  Send(confirm);
  Take();
  Send(Hex("00 C9 36 04 FB FF"));  // next screen on the last one: the last again
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet(5, "p5")});
  Send(confirm);
  Take();
  // Screens start at packets 1, 5, 9 and so on, so the screen before the one starting at 5 begins
  // at packet 1.
  Send(Hex("00 C9 36 03 FC FF"));  // previous screen
  EXPECT_EQ(TakeHex(), std::vector<std::string>{packet(1, "p1")});
}

TEST_F(LinkEngineTest, ScreenNavigationAtTheEdges) {
  struct Case {
    std::size_t pages, nextPage;
    std::uint8_t code;
    int firstSent;  // packet number sent, 0 for none
  } cases[] = {
      {5, 4, kCodePreviousScreen, 1},  // on the first screen: the first again
      {5, 5, kCodePreviousScreen, 1},   {9, 8, kCodePreviousScreen, 1},
      {12, 12, kCodePreviousScreen, 5}, {5, 4, kCodeNextScreen, 5},
      {5, 5, kCodeNextScreen, 5},  // on the last screen: the last again
      {4, 4, kCodeNextScreen, 1},  // an answer of exactly one screen
      {8, 8, kCodeNextScreen, 5},       {0, 0, kCodeNextScreen, 0},  // no answer: nothing to send
      {0, 0, kCodePreviousScreen, 0},
  };
  // Each case rebuilds the engine and sets Pages, NextPage and CurrentCode directly, and NextPage
  // marks the end of the screen last sent. With 12 pages and NextPage 12, the screen shown is 9 to
  // 12, so the previous one starts at 5. With 8 pages and NextPage 8, no next screen exists, so 5
  // to 8 is sent again. Both codes are claimed even when no pages exist.
  for (const Case& c : cases) {
    Make({{"201"}});
    engine_->InitialPoll();
    Take();
    TDcjXx& h = engine_->CurrentHandset(0);
    h.Pages.assign(c.pages, "x");
    h.NextPage = c.nextPage;
    h.CurrentCode = c.code;
    EXPECT_TRUE(engine_->ScreenNavigation(0));
    const std::vector<std::string> sent = TakeHex();
    if (c.firstSent == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.pages << "/" << c.nextPage;
    EXPECT_EQ(sent[0], ToHex(Data(201, 0, int(c.pages), c.firstSent, "x")))
        << c.pages << "/" << c.nextPage << " code " << int(c.code);
  }
  Make({{"201"}});
  // With no InitialPoll and no pages, codes 0 to 2 are still claimed and code 5 is left to the
  // caller, and none of these calls writes anything.
  for (std::uint8_t code : {0, 1, 2}) {
    engine_->CurrentHandset(0).CurrentCode = code;
    EXPECT_TRUE(engine_->ScreenNavigation(0));
  }
  engine_->CurrentHandset(0).CurrentCode = 5;
  EXPECT_FALSE(engine_->ScreenNavigation(0));
  EXPECT_TRUE(Take().empty());
}

TEST_F(LinkEngineTest, AFrameThatNeverEndsIsNoAnswer) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  // A start byte plus 200 more fills the receiver's 201-byte limit without overflow; the next byte
  // overflows, which counts as no answer and passes the turn to 202.
  Send(Hex("00") + std::string(200, 'x'));
  EXPECT_TRUE(Take().empty());
  Send("x");
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
}

TEST_F(LinkEngineTest, FramesForOtherHandsetsAndNoiseAreNoAnswer) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  Send(Hex("17 42 FF"));  // noise without a start byte: dropped
  EXPECT_TRUE(Take().empty());
  // A well-formed frame from the wrong handset is treated like silence: nothing is dispatched and
  // 202 is polled at once.
  Send(Hex("00 CA 35 FF"));  // 202 answers 201's poll
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(LinkEngineTest, InputAfterAFrameTheEngineAnsweredIsDiscarded) {
  Make({{"201"}});
  engine_->InitialPoll();
  Take();
  // Two packets in one read: the confirmation of the first discards the second.
  Send(Data(201, 18, 3, 1, "one") + Data(201, 18, 3, 2, "two"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 C9 36 01 FE FF"});
  EXPECT_EQ(engine_->Station(0).Assembled, "one");
}

TEST_F(LinkEngineTest, HandsetsWithMessagesArePolledWithCodeThree) {
  Make({{"201", "202"}});
  engine_->Station(0).Handsets[1].PendingMessages = 1;
  engine_->InitialPoll();
  Take();
  Silence();
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 03 FC FF"});
  EXPECT_EQ(engine_->CurrentHandset(0).CurrentCode, 253);
}

TEST_F(LinkEngineTest, AConfirmedSingleFrameDoesNotResumeAnOldAnswer) {
  Make({{"201", "202"}});
  engine_->InitialPoll();
  Take();
  TDcjXx& h = engine_->CurrentHandset(0);
  h.Pages = {"a", "b", "c"};
  h.NextPage = 1;  // an answer whose delivery was abandoned
  // SendWaiting sends one frame that awaits confirmation; confirming it passes the turn to 202
  // instead of sending page "b" of the stale Pages.
  engine_->SendWaiting(0, BuildDataFrame(201, 29, 1, 1, "\x01name"));
  Take();
  Send(Hex("00 C9 36 01 FE FF"));
  EXPECT_EQ(TakeHex(), std::vector<std::string>{"00 CA 35 FF"});
}

TEST_F(LinkEngineTest, TheCacheOfAnOrderEndsWithItsDeliveredScreen) {
  // After a one-page answer is confirmed, a cached request whose first byte is code 18 is cleared
  // and one with code 26 is kept.
  for (std::uint8_t code : {18, 26}) {
    Make({{"201"}});
    engine_->InitialPoll();
    Take();
    TDcjXx& h = engine_->CurrentHandset(0);
    h.CachedRequest = std::string(1, char(code)) + "data";
    engine_->SendAnswer(0, {"done"});
    Send(Hex("00 C9 36 01 FE FF"));
    EXPECT_EQ(h.CachedRequest.empty(), code == 18) << int(code);
  }
}

TEST_F(LinkEngineTest, AClosedPortIsNotServedUntilItOpensAgain) {
  Make({{"201", "202"}, {"203"}});
  engine_->InitialPoll();
  Take();
  // While port 0 is closed, a silence polls only the station on port 1 and bytes arriving on port
  // 0 are not dispatched; reopening the port polls 201 at once, without a Tick.
  engine_->SetPortOpen(0, false);
  Silence();
  std::vector<Write> w = Take();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].port, 1u);
  Send(Hex("00 C9 36 1A E5 FF"), 0);
  EXPECT_TRUE(dispatched_.empty());
  engine_->SetPortOpen(0, true);
  EXPECT_EQ(TakeHex(0), std::vector<std::string>{"00 C9 36 FF"});
}

}  // namespace
}  // namespace orvanta::radiohub::link
