#pragma once
// One tick of the online bridge: ask the platform for news, hand new orders to the front desk
// (KT, then DC) and confirm them, answer bill requests (ZDCX) and settle payments (DCJZ). The
// shell's timer calls Run every ten seconds and is stopped while it runs.
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/menu_list.h"
#include "catalogue/zuot.h"
#include "shoplink/client/front_desk_sender.h"
#include "shoplink/client/hand_off_book.h"
#include "shoplink/client/twx_client.h"
#include "shoplink/settings/bridge_settings.h"
#include "shoplink/store/capped_log.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::client {

inline constexpr char kLabelStarting[] = "启动中 ...";
inline constexpr char kLabelNoAccount[] = "请先设置门店账号！";
inline constexpr char kLabelOnline[] = "网上餐厅在线";
inline constexpr char kLabelFault[] = "网上餐厅故障！";
inline constexpr char kNoBill[] = "{\"result\": 1,\"id\":\"\",\"bill\":[]}";

// The settlement line of a paid request, GBK: each field cut or padded to its width in bytes, as
// the front desk reads byte columns (a Chinese order id takes two bytes a character).
std::string SettlementLine(const bridge::TO2Pay& pay);

// The front desk settled the payment: its answer's status line holds its success word.
bool SettledByFrontDesk(const std::vector<std::string>& answer);

class PollingTick {
 public:
  // `sender` null: standalone mode, no front desk.
  PollingTick(TWXClient& client, store::LocalStore& store, const catalogue::TMenuList& menu,
              const catalogue::TZuotList& tables, FrontDeskSender* sender);

  // Prints a kitchen ticket (GBK) in standalone mode; throws on failure.
  std::function<void(std::string_view data, std::string_view printer)> Print;
  // The platform has notices: the shell opens the order manager's new-order view.
  std::function<void()> OnNotice;

  // At start-up, before the first tick, for the request the last process died with: answered
  // when the front desk's answer to it lies in txt\R1.txt (the order is confirmed, the payment
  // reported, neither sent again); sent again when it never reached txt\T1.txt; else left to a
  // person as before.
  void RecoverInterruptedExchange();

  // One polling round: notices, new orders handed to the front desk, payment requests answered.
  // False when the client was busy and nothing ran. Label() tells what the status window shows
  // afterwards.
  bool Run(const settings::BridgeSettings& settings);

  const std::string& Label() const { return label_; }
  // Why the label reads as it does, for a person (the status window's tooltip): the platform's
  // failure, the error of the tick, or the payments the front desk refused; empty otherwise.
  const std::string& Detail() const { return detail_; }
  // The label wants a person's eye: something was received, or a payment waits for a person.
  bool Attention() const { return attention_; }
  // The received-counts text is shown: the shell flashes the caption.
  bool Received() const { return iOrderCount + iCashCount > 0; }
  int iOrderCount = 0;  // orders handed off since start
  int iCashCount = 0;   // payments reported as paid since start

 private:
  void DoiwxOrder2WX(const settings::BridgeSettings& settings);
  void DoiwxCash2WX();
  bool HandOffOrder(const std::string& id, const settings::BridgeSettings& settings);
  void RefuseUnreadable(const std::string& id, const std::string& why);
  bool AnswerPayment(const bridge::TO2Pay& pay);
  // A settlement the front desk refused, for the status window.
  void NoteRefused(const bridge::TO2Pay& pay, const std::string& answer);
  void Log(std::string_view text) const;

  TWXClient& client_;
  store::LocalStore& store_;
  const catalogue::TMenuList& menu_;
  const catalogue::TZuotList& tables_;
  FrontDeskSender* sender_;
  HandOffBook book_;
  // A payment list of thousands of requests in unknown states writes a few lines per tick.
  store::CappedLog unknownRequests_;
  std::string label_ = kLabelStarting;
  std::string detail_;
  bool attention_ = false;
  // The settlements the front desk refused that the platform still lists, one line each.
  std::vector<std::string> refused_;
};

}  // namespace orvanta::shoplink::client
