// A request whose handler asks the payment relay, served as the gateway serves it: the worker
// never waits for the relay. Each call comes back to the caller, is made against a real HTTP relay
// on loopback, and the request is served again with the result, until it is answered.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "support/temp_folder.h"
#include "text/codec.h"
#include "waiterhub/payrelay/relay_server.h"
#include "waiterhub/service/gateway_core.h"

namespace orvanta::waiterhub::service {

using settings::GatewaySettings;

namespace {

using orvanta::testing::TempFolder;
using payrelay::RelayCall;
using payrelay::Wallet;
using waiterhub::testing::RelayServer;

// Fixed time handed to the core through platform::FixedClock, so the replies do not depend on the
// real clock.
constexpr platform::LocalTime kNow{2024, 3, 5, 10, 20, 30, 456};

// receivedBytes is set to the full text size, as though the whole frame had arrived at once.
gateway::FramedRequest Framed(const std::string& text) {
  gateway::FramedRequest request;
  request.text = text;
  request.receivedBytes = text.size();
  return request;
}

// Every request carries UID DEV1, which SetUp registers as a mobile. The data in these tests is
// plain ASCII, so the GBK declaration needs no conversion of the string.
std::string Request(const std::string& cmd, const std::string& data) {
  return "<?xml version=\"1.0\" encoding=\"GBK\"?><orvanta UID=\"DEV1\" cmd=\"" + cmd +
         "\" dev=\"pda\"><data>" + data + "</data></orvanta>";
}

class RelayBesideWorkerTest : public ::testing::Test {
 protected:
  // payUrl points at the loopback relay, so every call the core asks for reaches the test server.
  // The send callback always reports success and log lines are dropped.
  void SetUp() override {
    GatewaySettings settings;
    settings.payUrl = relay.BaseUrl();
    core = std::make_unique<GatewayCore>(
        home.Path(), settings, GatewayHandles{1, 0, 0}, [](std::int64_t, auto&&) { return true; },
        [](const std::string&) {}, platform::FixedClock(kNow));
    core->Start("9.9.9");
    ASSERT_GE(core->Registry().AddMobile("DEV1", "", 1), 0);
  }

  // Serves the request as the gateway does; the calls it asks for, in order.
  std::vector<RelayCall> ServeUntilAnswered(const std::string& text, RequestOutcome* answered) {
    // Serves the same text once per call plus one more time. The outcome asks for a call while
    // progress.results lacks its answer. In the QR test, pass 1 asks for AliPay, pass 2 (one
    // result) asks for WeiXin, and pass 3 (two results) answers.
    std::vector<RelayCall> calls;
    RelayProgress progress;
    for (;;) {
      RequestOutcome out = core->Serve(Framed(text), "10.1.2.3", &progress);
      if (!out.relayCall) {
        *answered = std::move(out);
        return calls;
      }
      // Nothing went out and nothing was logged while the call was being made.
      EXPECT_TRUE(out.bytes.empty());
      EXPECT_TRUE(out.requestLogLine.empty());
      calls.push_back(*out.relayCall);
      // The call is made here, outside Serve, against the core's own PayRelay. Its result is
      // appended so that the next pass finds it in order.
      progress.results.push_back(payrelay::MakeCall(core->PayRelay(), *out.relayCall));
    }
  }

  // Members are destroyed in reverse order, so core goes before the relay and the folder it uses.
  TempFolder home;
  RelayServer relay;
  std::unique_ptr<GatewayCore> core;
};

// The relay answers each QR path with its own goods id and URL, so the reply shows which result
// came from which call.
TEST_F(RelayBesideWorkerTest, QrCodesAreAskedOneCallAtATimeAndAnsweredOnce) {
  relay.AnswerByPath({{"/ipadpay/getaliewm.do", R"({"GoodID":"A1","URL":"https://a/1"})"},
                      {"/ipadpay/getwxewm.do", R"({"GoodID":"W1","URL":"https://w/1"})"}});
  RequestOutcome out;
  const std::vector<RelayCall> calls = ServeUntilAnswered(
      Request("prepay", "<a/><desk>0101</desk><x>X1</x><pushid>P1</pushid><amount>76</amount>"),
      &out);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].wallet, Wallet::AliPay);
  EXPECT_EQ(calls[1].wallet, Wallet::WeiXin);
  EXPECT_EQ(calls[0].order.amount, "76");
  // The server's own count shows that no call was repeated across passes.
  EXPECT_EQ(relay.Requests().size(), 2u) << "every call is made once";

  pugi::xml_document doc;
  // Reply bytes are GBK and are converted before pugixml parses them.
  const std::string answer = text::GbkToUtf8(out.bytes);
  ASSERT_TRUE(doc.load_string(answer.c_str())) << answer;
  const pugi::xml_node data = doc.document_element().child("data");
  // One field from each wallet's answer shows that both results reached the single reply.
  EXPECT_STREQ(data.child_value("AliGoodID"), "A1") << answer;
  EXPECT_STREQ(data.child_value("WXURL"), "https://w/1") << answer;
  // The log line is written only on the pass that answers, never on the passes that ask.
  EXPECT_FALSE(out.requestLogLine.empty());
}

TEST_F(RelayBesideWorkerTest, AFailedCallEndsTheRequestWithTheRelaysError) {
  // Every path answers HTTP 500, so the first call fails.
  relay.Answer([](const auto&, httplib::Response& response) { response.status = 500; });
  RequestOutcome out;
  const std::vector<RelayCall> calls = ServeUntilAnswered(
      Request("checkpay", "<a/><desk>0101</desk><aligoodid>A1</aligoodid><wxgoodid>W1</wxgoodid>"),
      &out);
  // checkpay names both A1 and W1, yet W1 is never asked for once A1 has failed.
  ASSERT_EQ(calls.size(), 1u) << "no call after a failed one";
  EXPECT_EQ(calls[0].kind, RelayCall::Kind::kPayment);
  EXPECT_EQ(calls[0].goodId, "A1");
  // The reply carries the message for a payment service that cannot be reached or answers wrongly.
  EXPECT_NE(text::GbkToUtf8(out.bytes).find("支付服务无法连接或应答有误"), std::string::npos)
      << out.bytes;
}

TEST_F(RelayBesideWorkerTest, WithoutProgressTheRelayIsAskedInPlace) {
  relay.AnswerJson(R"({"res":"success","alibuyer":"b@x"})");
  // No progress pointer is given, so Serve makes the call itself and answers in this single pass.
  const RequestOutcome out = core->Serve(
      Framed(Request("checkpay", "<a/><desk>0101</desk><aligoodid>A1</aligoodid>")), "10.1.2.3");
  EXPECT_FALSE(out.relayCall);
  EXPECT_NE(out.bytes.find("<status>1</status>"), std::string::npos) << out.bytes;
}

}  // namespace
}  // namespace orvanta::waiterhub::service
