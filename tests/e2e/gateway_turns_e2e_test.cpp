// What one device or one address can hold of the gateway, on the real gateway with
// frontdesk-sim: connections that keep a request unfinished give way to a registered device when
// the connection limits are reached, and a device waiting for the payment relay holds neither the
// worker nor the other devices.
#include <memory>
#include <vector>

#include "gateway_fixture.h"
#include "hostile_peers.h"

namespace orvanta::e2e {
namespace {

using GatewayTurnsTest = GatewayTest;

// Registered in the demo's wxlist0.dat as devices 0001 and 0002.
const std::string kWaiterDevice = "DEVCLIENT01";
const std::string kOtherDevice = "DEVCLIENT02";

TEST_F(GatewayTurnsTest, ConnectionsDawdlingOverARequestGiveWayToARegisteredDevice) {
  StartGateway();
  // Eight addresses with 64 connections each fill the gateway's 512. Each asks the time and then
  // starts a request it never ends; the answer shows that the gateway has read that start too,
  // since both came in one piece.
  const std::string checkThenStart =
      devclient::BuildRequest(Request("check", {}, "DAWDLER"), devclient::Encoding::Gbk) + "<?xml";
  std::vector<std::unique_ptr<SourcedConnection>> dawdlers;
  for (int address = 2; address < 10; ++address) {
    for (int i = 0; i < 64; ++i) {
      dawdlers.push_back(
          std::make_unique<SourcedConnection>("127.0.0." + std::to_string(address), Port()));
      ASSERT_TRUE(dawdlers.back()->Send(checkThenStart));
    }
  }
  for (std::size_t i = 0; i < dawdlers.size(); ++i) {
    ASSERT_TRUE(dawdlers[i]->ReadAnswer(kAnswerBound)) << "connection " << i;
  }

  // No connection is idle: the one whose unfinished request is oldest makes room.
  auto device = Connect();
  const DeviceAnswer answer = Ask(*device, Request("check", {}, kWaiterDevice));
  EXPECT_FALSE(answer.IsError()) << answer.text;
  EXPECT_TRUE(answer.Data().child("time")) << answer.text;
  // The gateway closed the one that made room before it read the device's request; the others
  // keep theirs.
  int closed = 0;
  for (auto& d : dawdlers) closed += d->ClosedByGateway(0ms) ? 1 : 0;
  EXPECT_EQ(closed, 1);
}

TEST_F(GatewayTurnsTest, ADeviceWaitingForThePaymentRelayHoldsNoOtherDevice) {
  SilentRelay relay;
  StartGateway({.settings = {{"PAYURL", relay.BaseUrl()}}});

  // One device asks for QR codes and, on the same connection, the time; the relay never answers.
  auto payer = Connect();
  ASSERT_TRUE(payer->Send(devclient::BuildRequest(
      RequestFromWords("prepay", {"", "0101", "X1", "pushid=P1", "amount=76"}, kWaiterDevice),
      devclient::Encoding::Gbk)));
  ASSERT_TRUE(payer->Send(
      devclient::BuildRequest(Request("check", {}, kWaiterDevice), devclient::Encoding::Gbk)));
  ASSERT_TRUE(WaitUntil([&] { return relay.Accepted() == 1; }, kAnswerBound));

  // Another device is answered while the relay call is still going on.
  auto other = Connect();
  const DeviceAnswer check = Ask(*other, Request("check", {}, kOtherDevice));
  EXPECT_FALSE(check.IsError()) << check.text;
  EXPECT_EQ(relay.ClosedByCaller(), 0) << "the relay call ended before the other device's answer";

  // The relay hangs up: the payer gets the relay's error first, then the time, in its order.
  relay.HangUp();
  const std::optional<DeviceAnswer> prepay = ReadAnswer(*payer, false);
  ASSERT_TRUE(prepay);
  EXPECT_EQ(prepay->Field("ackcommand"), "prepay") << prepay->text;
  EXPECT_EQ(prepay->Field("describe"), "支付服务无法连接或应答有误，请稍后再试") << prepay->text;
  const std::optional<DeviceAnswer> time = ReadAnswer(*payer, false);
  ASSERT_TRUE(time);
  EXPECT_TRUE(time->Data().child("time")) << time->text;
  EXPECT_EQ(relay.Accepted(), 1) << "the WeChat code is not asked for after the Alipay one failed";
}

}  // namespace
}  // namespace orvanta::e2e
