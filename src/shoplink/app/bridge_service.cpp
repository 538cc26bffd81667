/*
 * Starts the shop bridge: it backs up and prepares the local store, announces itself to the front
 * desk or logs standalone mode, loads settings and the menu catalogue, and wires the front-desk
 * channel, sender, web client and polling tick together. The order of the constructor's steps
 * matters because later objects are built from earlier ones. Tick reloads the settings from disk
 * on each call before one polling round; FrontDeskAnswered sets the signal shared with the
 * channel.
 */
#include "shoplink/app/bridge_service.h"

#include "platform/clock.h"
#include "platform/file_names.h"
#include "shoplink/store/backup.h"
#include "shoplink/store/shop_log.h"

namespace orvanta::shoplink::app {

BridgeService::BridgeService(ServiceOptions options) : options_(std::move(options)) {
  store_ = std::make_unique<store::LocalStore>(options_.folder);
  store::BackupDatabase(*store_, false);
  store::PrepareStore(*store_);
  std::error_code ec;
  // Errors land in ec and are not checked, so a folder that cannot be made does not stop startup.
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
  log.Event("　门店 " + settings_.storeId);

  catalogue_ = std::make_unique<catalogue::Catalogue>(
      options_.folder, catalogue::Variant::Shoplink,
      catalogue::ToDateTime(platform::DayOf(platform::LocalNow())));
  if (!catalogue_->MenuLoaded()) {
    log.Event("菜谱未载入：" + store::ForLog(catalogue_->MenuLoaded().Reason()));
  }
  channel_ = std::make_unique<waiterhub::exchange::FrontDeskChannel>(options_.frontDeskHandle,
                                                                     options_.poster, signal_);
  sender_ = std::make_unique<client::FrontDeskSender>(options_.folder, *channel_, log);
  client_ = std::make_unique<client::TWXClient>(log);
  // Client messages go to the event log and, when a status callback is set, to the status line as
  // well.
  client_->ShowMessage = [this, &log](const std::string& text) {
    log.Event(store::ForLog(text));
    if (options_.status) options_.status(text);
  };
  tick_ = std::make_unique<client::PollingTick>(*client_, *store_, catalogue_->MenuList(),
                                                catalogue_->GetZuotList(),
                                                Standalone() ? nullptr : sender_.get());
  ReloadSettings();
}

BridgeService::~BridgeService() {
  if (store_) store_->Log().Event("　关闭! 17001");
}

void BridgeService::FrontDeskAnswered() {
  store_->Log().WriteLog(store::LogStamp(platform::LocalNow()) + " GetMessage WParam:0 LParam:0");
  signal_.Set();
}

void BridgeService::ReloadSettings() {
  settings_ = settings::LoadBridgeSettings(options_.folder);
  client_->FiwxKey = settings_.appKey;
  client_->FiwxShopID = settings_.storeId;
  client_->bDebugLog = settings_.wxDebug;
  client_->ApiUrl = settings_.apiUrl;
}

std::string BridgeService::Tick() {
  settings_ = settings::LoadBridgeSettings(options_.folder);
  // The status callback runs only when Run returns true, but the label is returned on every call.
  if (tick_->Run(settings_) && options_.status) options_.status(tick_->Label());
  return tick_->Label();
}

}  // namespace orvanta::shoplink::app
