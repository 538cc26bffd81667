/*
 * Drives BaseStation as radiohub would: a frame goes in through Receive, and the addressed
 * handset's answer comes back, or an empty string when nothing answers. Keyed commands leave on
 * the handset's next poll, data is confirmed or asked for again one packet at a time, and finished
 * screens reach the display callback. Faults change a handset's next frames, and the download
 * tests feed broadcast records that woken handsets store.
 */
#include "base_station.h"

#include <gtest/gtest.h>

#include "air_frames.h"
#include "radiohub/support/hex_bytes.h"
#include "support/gbk.h"

namespace orvanta::handsetsim {
namespace {

using testing::G;
using testing::Hex;
using testing::ToHex;

// Radiohub's frames in these tests are written as bytes, from the wire format's tables.
const std::string kPoll201 = Hex("00 C9 36 FF");
// Control code 1 confirms a packet and code 2 asks for it again; the handset answers radiohub's
// data with the same two codes.
const std::string kConfirm201 = Hex("00 C9 36 01 FE FF");
const std::string kResend201 = Hex("00 C9 36 02 FD FF");

class BaseStationTest : public ::testing::Test {
 protected:
  BaseStationTest()
      : station_({201, 202}, platform::FixedClock({2026, 3, 15, 9, 5, 7, 0}),
                 [this](const std::string& line) { shown_.push_back(line); }) {}

  // ASSERT in a void helper returns from the helper only, so the test goes on after a refused
  // command but is marked failed, with the station's reason.
  void Key(int handset, std::vector<std::string> words) {
    std::string error;
    ASSERT_TRUE(station_.Key(handset, words, &error)) << error;
  }
  // No bytes back means the handset stayed silent; a reply that ReadFrame rejects also comes back
  // as nullopt.
  std::optional<AirFrame> Reply(const std::string& bytes) {
    const std::string reply = station_.Receive(bytes);
    if (reply.empty()) return std::nullopt;
    return ReadFrame(reply);
  }

  // Declared before station_, so it is built before the callback that pushes into it can run, and
  // it outlives the station.
  std::vector<std::string> shown_;
  BaseStation station_;
};

TEST_F(BaseStationTest, AHandsetWithNothingToSayAnswersEmpty) {
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 FF");
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 CA 35 03 FC FF"))), "00 CA 35 FF");
  EXPECT_TRUE(station_.Receive(Hex("00 CB 34 FF")).empty());  // not one of ours
  EXPECT_TRUE(station_.Receive(Hex("00 C9 37 FF")).empty());  // damaged
}

TEST_F(BaseStationTest, AnOrderGoesRecordByRecordAndTheAnswerIsShown) {
  Key(201, {"login", "001", "1111"});
  Key(201, {"order", "0101", "02001*2/少辣", "05001"});
  auto login = Reply(kPoll201);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->code, 29);
  EXPECT_EQ(login->data, "HS201     001 1111    ");
  // Accepted: result 1 and the name. A damaged result is asked for again.
  const std::string result = DataFrame(201, 29, 1, 1, "\x01" + G("张伟") + "      ");
  std::string damaged = result;
  // Flipping the low bit of the check byte, the one before the end byte, makes the sum wrong.
  damaged[damaged.size() - 2] ^= 1;
  auto confirm = Reply(damaged);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->code, 2);
  EXPECT_FALSE(station_.LoggedIn(201));
  confirm = Reply(result);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->code, 1);
  EXPECT_TRUE(station_.LoggedIn(201));

  // The order, queued after the login, goes as one packet per dish, each led by the table: total
  // 2, packet 1 first.
  auto first = Reply(kPoll201);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 18);
  EXPECT_EQ(first->total, 2);
  EXPECT_EQ(first->seq, 1);
  EXPECT_EQ(first->data,
            "0101   02001"
            "2   " +
                G("少辣") + std::string(8, ' ') + "000" + "\x0A\x06\x08" + "001 " + "01");
  auto again = Reply(kResend201);  // radiohub asks for the packet again
  ASSERT_TRUE(again);
  EXPECT_EQ(again->seq, 1);
  auto second = Reply(kConfirm201);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->seq, 2);
  EXPECT_EQ(second->data.substr(7, 5), "05001");
  EXPECT_FALSE(station_.Idle(201));

  // The answer: one packet of 20 bytes, shown as a screen, confirmed.
  const std::string row = G("点菜成功") + std::string(12, ' ');
  auto ack = Reply(DataFrame(201, 18, 1, 1, row));
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->code, 1);
  EXPECT_EQ(station_.LastScreen(201), std::vector<std::string>{row});
  EXPECT_TRUE(station_.Idle(201));
  EXPECT_NE(station_.ShownSinceKeyed(201).find("点菜成功"), std::string::npos);
}

TEST_F(BaseStationTest, ScreensOfFourPacketsAndDamagedAnswers) {
  Key(201, {"query", "0101"});
  Reply(kPoll201);
  const std::string rows = std::string(50, 'a');
  // Four packets of 50 bytes give 200 bytes, which make 10 rows of 20; the screen is shown after
  // packet 4 although the frames announce a total of 5.
  EXPECT_EQ(Reply(DataFrame(201, 26, 5, 1, rows))->code, 1);
  std::string damaged = DataFrame(201, 26, 5, 2, rows);
  damaged[damaged.size() - 2] ^= 1;
  EXPECT_EQ(Reply(damaged)->code, 2);
  EXPECT_EQ(Reply(DataFrame(201, 26, 5, 2, rows))->code, 1);
  EXPECT_EQ(Reply(DataFrame(201, 26, 5, 3, rows))->code, 1);
  EXPECT_TRUE(station_.LastScreen(201).empty());
  EXPECT_EQ(Reply(DataFrame(201, 26, 5, 4, rows))->code, 1);
  EXPECT_EQ(station_.LastScreen(201).size(), 10u);
  EXPECT_TRUE(station_.Idle(201));
}

TEST_F(BaseStationTest, FaultsShapeWhatTheHandsetSends) {
  ASSERT_TRUE(station_.AddFault(201, Fault::kSilent, 1));
  EXPECT_TRUE(station_.Receive(kPoll201).empty());
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 FF");

  ASSERT_TRUE(station_.AddFault(201, Fault::kDropByte, 1));
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 FF");

  ASSERT_TRUE(station_.AddFault(201, Fault::kNoise, 1));
  const std::string noisy = station_.Receive(kPoll201);
  // Noise puts six bytes in front of the four-byte empty frame, so the frame's start byte is at
  // index 6.
  ASSERT_EQ(noisy.size(), 10u);
  EXPECT_EQ(noisy.find('\0'), 6u);  // the noise never holds a start byte

  ASSERT_TRUE(station_.AddFault(201, Fault::kBadChecksum, 1));
  Key(201, {"query", "0101"});
  auto bad = Reply(kPoll201);
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->sumOk);
  auto resent = Reply(kResend201);
  ASSERT_TRUE(resent);
  EXPECT_TRUE(resent->sumOk);  // the fault was for one frame
}

TEST_F(BaseStationTest, ALostAnswerSendsTheRequestAgain) {
  ASSERT_TRUE(station_.AddFault(201, Fault::kDuplicate, 1));
  Key(201, {"query", "0101"});
  Reply(kPoll201);
  // With this fault the handset confirms neither the reply nor its repeat, so the query is still
  // pending and goes out again on the next poll.
  EXPECT_FALSE(Reply(DataFrame(201, 26, 1, 1, "bill")));  // not confirmed
  EXPECT_FALSE(Reply(DataFrame(201, 26, 1, 1, "bill")));  // nor the retries
  auto again = Reply(kPoll201);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code, 26);
  EXPECT_EQ(Reply(DataFrame(201, 26, 1, 1, "bill"))->code, 1);
  EXPECT_TRUE(station_.Idle(201));
}

TEST_F(BaseStationTest, StartupAnswersMessagesAndUnansweredRequests) {
  Key(201, {"power"});
  auto on = Reply(kPoll201);
  ASSERT_TRUE(on);
  EXPECT_EQ(on->kind, AirFrame::Kind::kControl);
  EXPECT_EQ(on->code, 5);
  // The startup reply is confirmed, and its content is shown reformatted among the lines since the
  // last keyed command.
  EXPECT_EQ(Reply(DataFrame(201, 5, 1, 1, "2610315090507       ABCDE        "))->code, 1);
  EXPECT_NE(station_.ShownSinceKeyed(201).find("2026-03-15 09:05:07 Sun [ABCDE]"),
            std::string::npos);
  // A message packet starts with the sender's three digits, so 202hello is shown as a message from
  // 202.
  EXPECT_EQ(Reply(DataFrame(201, 28, 1, 1, "202hello"))->code, 1);
  EXPECT_NE(station_.ShownSinceKeyed(201).find("message from 202: hello"), std::string::npos);

  Key(201, {"next"});
  // radiohub has no screen to send: the request goes at three turns, then the handset gives up.
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(Reply(kPoll201)->code, 4);
  EXPECT_EQ(Reply(kPoll201)->kind, AirFrame::Kind::kEmpty);
  EXPECT_TRUE(station_.Idle(201));
  EXPECT_NE(station_.ShownSinceKeyed(201).find("no answer to \"next\""), std::string::npos);
}

}  // namespace
}  // namespace orvanta::handsetsim

namespace orvanta::handsetsim {
namespace {

// A download as radiohub runs it, in bytes: wake, a broadcast record (address 254), the question
// whether it arrived (a poll), the end.
TEST_F(BaseStationTest, ADownloadIsStoredRecordByRecordAndConfirmed) {
  // 202 loses the next broadcast record it is sent, so it has to ask for that record again.
  station_.AddFault(202, Fault::kMissRecord, 1);
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 C9 36 23 DC FF"))), "00 C9 36 01 FE FF");
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 CA 35 23 DC FF"))), "00 CA 35 01 FE FF");
  EXPECT_TRUE(station_.Downloading(201));
  // Record 1 of 2 of the category table (index 3, 12 bytes), then record 2. Nobody answers a
  // broadcast.
  const std::string record1 = Hex("00 FE 01 04 FB 10 03 01 02 01") + "01Hot       " + Hex("74 FF");
  ASSERT_TRUE(ReadFrame(record1)->sumOk);
  EXPECT_TRUE(station_.Receive(record1).empty());
  // Whether a record arrived is learned from the next poll: 201 stored it and confirms.
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 01 FE FF");
  // 202 missed it: it asks for the record again, and confirms the copy.
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 CA 35 FF"))), "00 CA 35 02 FD FF");
  EXPECT_TRUE(station_.Receive(record1).empty());
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 CA 35 FF"))), "00 CA 35 01 FE FF");
  // A damaged record is not kept.
  std::string record2 = Hex("00 FE 01 04 FB 10 03 01 03 01") + "02Cold      " + Hex("2D FF");
  ASSERT_TRUE(ReadFrame(record2)->sumOk);
  std::string damaged = record2;
  damaged[damaged.size() - 2] ^= 1;
  station_.Receive(damaged);
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 02 FD FF");
  station_.Receive(record2);
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 01 FE FF");
  // The end: out of download mode, polls are ordinary again.
  EXPECT_EQ(ToHex(station_.Receive(Hex("00 C9 36 04 FB FF"))), "00 C9 36 01 FE FF");
  EXPECT_FALSE(station_.Downloading(201));
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 FF");
  // Held tables map a table index to record numbers and their contents; records are kept as sent,
  // padding included.
  const BaseStation::Tables& held = *station_.Held(201);
  ASSERT_EQ(held.count(3), 1u);
  EXPECT_EQ(held.at(3).at(1), "01Hot       ");
  EXPECT_EQ(held.at(3).at(2), "02Cold      ");
  EXPECT_EQ(station_.Held(202)->at(3).size(), 2u);
  station_.ShowHeld(201, 3);
  // ShowHeld displays each record with the handset, the record number and the record between bars;
  // the last line is record 2.
  EXPECT_EQ(shown_.back(), "[201]   2 |02Cold      |");
}

TEST_F(BaseStationTest, AHandsetNotWokenIgnoresRecordsAndCanRefuse) {
  const std::string record =
      Hex("00 FE 01 0C F3 1A 02 01 02 01") + std::string(22, 'x') + Hex("57 FF");
  ASSERT_TRUE(ReadFrame(record)->sumOk);
  station_.Receive(record);
  // Before a wake frame a broadcast record is ignored, and Held gives an empty table set rather
  // than null.
  EXPECT_TRUE(station_.Held(201)->empty());
  station_.Receive(Hex("00 C9 36 23 DC FF"));
  station_.AddFault(201, Fault::kRefuse, 1);
  station_.Receive(record);
  EXPECT_EQ(ToHex(station_.Receive(kPoll201)), "00 C9 36 21 DE FF");  // code 33: not taken
  // With the refusal fault the record is still stored, though the poll reports it as not taken.
  EXPECT_EQ(station_.Held(201)->at(11).size(), 1u);
}

}  // namespace
}  // namespace orvanta::handsetsim
