#pragma once
// shoplink's running parts without any window: the store prepared at start, the handle announced
// to the front desk (or standalone mode), the settings, the menu, the platform client and the
// polling tick. The shells (headless loop, windows) drive Tick() and hand in the front desk's
// messages.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "catalogue/catalogue.h"
#include "exchange/answer_signal.h"
#include "exchange/front_desk_channel.h"
#include "platform/clock.h"
#include "shoplink/client/front_desk_sender.h"
#include "shoplink/client/polling_tick.h"
#include "shoplink/client/twx_client.h"
#include "shoplink/service/order_desk.h"
#include "shoplink/settings/bridge_settings.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::service {

struct ServiceOptions {
  std::filesystem::path folder;
  std::int64_t ownHandle = 0;        // this program's window handle (its process id)
  std::int64_t frontDeskHandle = 0;  // 0: standalone mode
  exchange::MessagePoster poster;
  // Each status line (the shell prints or shows it).
  std::function<void(const std::string&)> status;
  // Every time the bridge reads (the log, the rows it writes, the platform's time stamps, the
  // menu's day) comes from here.
  platform::Clock clock = platform::LocalNow;
};

class BridgeService {
 public:
  // Start-up: hourly backup, schema, folders, the handle announced (or standalone), settings,
  // start lines in the log, menu (an error there is logged and ignored). Throws when the store
  // cannot be opened.
  explicit BridgeService(ServiceOptions options);
  ~BridgeService();

  bool Standalone() const { return options_.frontDeskHandle == 0; }
  // The front desk's message 1280 arrived: the answer flag is set and the line
  // "hh:nn:ss.zzz GetMessage WParam:<w> LParam:<l>" is logged and returned (the window keeps it
  // in its message memo). Safe from any thread.
  std::string FrontDeskAnswered(std::int64_t wParam, std::int64_t lParam);
  // For ending the program: a wait for the front desk, now or later, ends at once.
  void AbandonWaits();
  // One polling tick with the settings as the file holds them now; the label afterwards.
  std::string Tick();
  // After the settings dialog: reload and hand the key, store id and debug switch to the client.
  void ReloadSettings();
  // The settings in use (a copy: ticks replace them on the thread that runs them).
  settings::BridgeSettings Settings() const;
  client::PollingTick& Polling() { return *tick_; }
  // The order manager's platform work; run it on the thread that runs the ticks.
  OrderDesk& Orders() { return *orders_; }
  // A tick runs, or a request holds the platform client: a reload of the new orders waits.
  bool Busy() const { return ticking_.load() || client_->FisBusy(); }
  // The menu as loaded at start (read only, from any thread).
  const catalogue::TMenuList& Menu() const { return catalogue_->MenuList(); }
  const store::ShopLog& Log() const { return store_->Log(); }

 private:
  ServiceOptions options_;
  std::unique_ptr<store::LocalStore> store_;
  std::unique_ptr<catalogue::Catalogue> catalogue_;
  mutable std::mutex settingsMutex_;
  settings::BridgeSettings settings_;
  exchange::AnswerSignal signal_;
  std::unique_ptr<exchange::FrontDeskChannel> channel_;
  std::unique_ptr<client::FrontDeskSender> sender_;
  std::unique_ptr<client::TWXClient> client_;
  std::unique_ptr<client::PollingTick> tick_;
  std::unique_ptr<OrderDesk> orders_;
  std::atomic<bool> ticking_{false};
};

}  // namespace orvanta::shoplink::service
