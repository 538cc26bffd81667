/*
 * Builds and runs the bridge. The constructor opens the local store, backs it up, prepares it and
 * makes the log and txt folders. It then announces itself to the front desk or logs standalone
 * mode, and loads the settings and the menu. Next it wires the channel, sender, platform client,
 * polling tick and order desk over that one store and menu, recovers an interrupted exchange and
 * hands the settings to the client. Tick and ReloadSettings reread the settings file and swap the
 * copy under settingsMutex_, while FrontDeskAnswered sets the signal the channel was built on.
 */
#include "shoplink/service/bridge_service.h"

#include <cstdio>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "shoplink/store/backup.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::service {

BridgeService::BridgeService(ServiceOptions options) : options_(std::move(options)) {
  try {
    store_ = std::make_unique<store::LocalStore>(options_.folder, options_.clock);
  } catch (const store::DatabaseError& e) {
    // SQLite's own words ("unable to open database file") do not say which file.
    throw std::runtime_error("cannot open the database " +
                             (options_.folder / store::kDatabaseFileName).string() + ": " +
                             e.what());
  }
  // The backup is taken before PrepareStore runs over the store.
  store::BackupDatabase(*store_, false);
  store::PrepareStore(*store_);
  std::error_code ec;
  // Errors from creating the folders land in ec and are ignored, so start-up goes on without them.
  std::filesystem::create_directories(platform::ResolveName(options_.folder, "log"), ec);
  std::filesystem::create_directories(platform::ResolveName(options_.folder, "txt"), ec);
  const store::ShopLog& log = store_->Log();
  if (!Standalone()) {
    options_.poster(options_.frontDeskHandle,
                    platform::BusMessage{platform::kMsgExchange, 0, options_.ownHandle});
  } else {
    log.Event("非后台调用，独立运行模式！");
    if (options_.status) options_.status("非后台调用，独立运行模式！");
  }
  settings_ = settings::LoadBridgeSettings(options_.folder);
  log.Event("　启动! 17001");
  log.Event("　门店 " + store::ForLog(settings_.storeId));

  catalogue_ = std::make_unique<catalogue::Catalogue>(
      options_.folder, catalogue::Variant::Shoplink,
      catalogue::ToDateTime(platform::DayOf(options_.clock())));
  // A menu that failed to load is only logged; the parts below are still built over it.
  if (!catalogue_->MenuLoaded()) {
    log.Event("菜谱未载入：" + store::ForLog(catalogue_->MenuLoaded().Reason()));
  }
  channel_ = std::make_unique<exchange::FrontDeskChannel>(options_.frontDeskHandle, options_.poster,
                                                          signal_);
  sender_ = std::make_unique<client::FrontDeskSender>(options_.folder, *channel_, log);
  client_ = std::make_unique<client::TWXClient>(log, options_.clock);
  client_->SetShowMessage([this, &log](const std::string& text) {
    log.Event(store::ForLog(text));
    if (options_.status) options_.status(text);
  });
  // Without a front-desk handle, the tick is handed nullptr instead of the sender.
  tick_ = std::make_unique<client::PollingTick>(*client_, *store_, catalogue_->MenuList(),
                                                catalogue_->GetZuotList(),
                                                Standalone() ? nullptr : sender_.get());
  orders_ = std::make_unique<OrderDesk>(*client_, *store_, catalogue_->MenuList(),
                                        catalogue_->GetZuotList());
  // Recovery runs once every part exists and before the first Tick.
  tick_->RecoverInterruptedExchange();
  ReloadSettings();
}

BridgeService::~BridgeService() {
  if (store_) store_->Log().Event("　关闭! 17001");
}

std::string BridgeService::FrontDeskAnswered(std::int64_t wParam, std::int64_t lParam) {
  const platform::LocalTime t = store_->Log().Now();
  std::string line = platform::TimeWithMillis(t) + " GetMessage WParam:" + std::to_string(wParam) +
                     " LParam:" + std::to_string(lParam);
  store_->Log().WriteLog(line);
  // The signal is set after the line is logged; the channel built over signal_ is what waits on
  // it.
  signal_.Set();
  return line;
}

void BridgeService::AbandonWaits() { signal_.ReleaseForever(); }

settings::BridgeSettings BridgeService::Settings() const {
  std::lock_guard lock(settingsMutex_);
  return settings_;
}

void BridgeService::ReloadSettings() {
  const settings::BridgeSettings loaded = settings::LoadBridgeSettings(options_.folder);
  {
    std::lock_guard lock(settingsMutex_);
    // Only the copy is held under the lock: the file is read before it and the client is updated
    // after it.
    settings_ = loaded;
  }
  client_->SetAccess(client::AccessOf(loaded));
}

std::string BridgeService::Tick() {
  const settings::BridgeSettings loaded = settings::LoadBridgeSettings(options_.folder);
  {
    std::lock_guard lock(settingsMutex_);
    settings_ = loaded;
  }
  // ticking_ is cleared on both the normal and the exception path, so it never stays true after a
  // failed tick.
  ticking_ = true;
  bool ran = false;
  try {
    ran = tick_->Run(loaded);
  } catch (...) {
    ticking_ = false;
    throw;
  }
  ticking_ = false;
  if (ran && options_.status) {
    // One status line: the detail's lines joined.
    std::string line = tick_->Label();
    std::string detail = tick_->Detail();
    // For example, detail "a\nb" gives the status line "label (a;b)".
    for (char& c : detail) {
      if (c == '\n') c = ';';
    }
    if (!detail.empty()) line += " (" + detail + ")";
    options_.status(line);
  }
  return tick_->Label();
}

}  // namespace orvanta::shoplink::service
