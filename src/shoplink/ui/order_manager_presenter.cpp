/*
 * Drives the order manager window. Platform work (listing new orders, fetching one order,
 * confirming a decision) is posted to the bridge's thread through dispatch.toBridge, and its
 * result is posted back with dispatch.toWindow. Each returning job first checks a weak copy of
 * alive_, so a destroyed presenter is never touched. reloading_ and reviewing_ allow at most one
 * reload and one review in flight at a time. A review runs the modal dialog on the window thread,
 * then sends the decision and reloads the grid once the decision comes back. The stored-order view
 * reads the local store synchronously through reads_.
 */
#include "shoplink/ui/order_manager_presenter.h"

#include "catalogue/catalogue_source.h"
#include "catalogue/zuot.h"
#include "platform/local_time.h"
#include "shoplink/service/screen_text.h"
#include "shoplink/service/sold_out.h"
#include "shoplink/store/schema.h"

namespace orvanta::shoplink::ui {
namespace {

constexpr char kCategoryTable[] =
    "CREATE TABLE Leib1([ID] VARCHAR(2) PRIMARY KEY, [Name] VARCHAR(20),[EName] VARCHAR(20), "
    "[ParentID] VARCHAR(2));";

// The table list as the table file holds it now.
std::unique_ptr<catalogue::TZuotList> FreshTables(const std::filesystem::path& folder) {
  auto tables = std::make_unique<catalogue::TZuotList>(
      catalogue::CatalogueSource{folder, catalogue::Variant::Shoplink});
  // refresh reads the table file at call time, so each review and each print sees tables added
  // since the window opened.
  tables->refresh();
  return tables;
}

}  // namespace

// reads_ is built from context_.folder after context_ has been moved in. This works only because
// context_ is declared before reads_ in the class.
OrderManagerPresenter::OrderManagerPresenter(OrderManagerView& view, OrderManagerContext context)
    : view_(view), context_(std::move(context)), reads_(context_.folder, context_.clock) {
  // The CREATE statement runs only when "leib1" is missing, so opening an existing store leaves it
  // unchanged.
  if (!store::TableExists(reads_.Db(), "leib1")) reads_.Db().Execute(kCategoryTable);
  view_.SetCaption(kOrderManagerCaption);
}

OrderManagerPresenter::~OrderManagerPresenter() = default;

void OrderManagerPresenter::OnShown() {
  // The date boxes show today, but List gets an empty search, so every stored order is listed.
  view_.ResetSearch(platform::DateText(context_.clock()));
  List({});
}

void OrderManagerPresenter::OnNewOrderView() {
  view_.ShowNewOrderView();
  Reload();
  view_.StartReloadTimer(kNewOrderReload);
}

void OrderManagerPresenter::OnStoredView() {
  // The timer is stopped so the stored view gets no further reloads. A reload already in flight
  // still lands in SetNewOrders when it returns.
  view_.StopReloadTimer();
  view_.SetCaption(kOrderManagerCaption);
  view_.ShowStoredView();
  List({});
}

void OrderManagerPresenter::OnReloadTimer() {
  // The timer restarts immediately rather than after the fetch returns. A tick that fires while a
  // fetch is still out is skipped by Reload's reloading_ check.
  view_.StopReloadTimer();
  Reload();
  view_.StartReloadTimer(kNewOrderReload);
}

void OrderManagerPresenter::Reload() {
  // A tick or another request holds the platform: the grid keeps its rows until the next time.
  if (reloading_ || context_.desk == nullptr || context_.bridgeBusy()) return;
  view_.SetCaption(kNewOrderCaption);
  reloading_ = true;
  // desk and dispatch are copied so the bridge job never reads context_ through this. The this
  // pointer is only used after alive has been checked on the window thread.
  std::weak_ptr<int> alive = alive_;
  service::OrderDesk* desk = context_.desk;
  Dispatch dispatch = context_.dispatch;
  dispatch.toBridge([this, alive, desk, dispatch] {
    auto fetch = std::make_shared<service::NewOrdersFetch>();
    try {
      *fetch = desk->FetchNewOrders();
    } catch (const std::exception& e) {
      fetch->error = service::kNewOrdersFailed + service::ScreenText(e.what());
    }
    dispatch.toWindow([this, alive, fetch] {
      if (alive.expired()) return;
      reloading_ = false;
      // On error the grid and newOrders_ keep their previous rows.
      if (!fetch->error.empty()) {
        view_.SetStatus(fetch->error);
        return;
      }
      view_.SetStatus({});
      // A fetch with neither an error nor a list clears the status and leaves the rows unchanged.
      if (!fetch->list) return;
      newOrders_ = std::move(fetch->list->rows);
      view_.SetNewOrders(newOrders_);
      // leftOut counts the platform's rows that could not be shown. For example, 2 produces the
      // status "平台的新订单列表中有2项无法显示".
      if (fetch->list->leftOut > 0) {
        view_.SetStatus("平台的新订单列表中有" + std::to_string(fetch->list->leftOut) +
                        "项无法显示");
      }
    });
  });
}

void OrderManagerPresenter::OnAccept(int row) {
  // reviewing_ blocks a second accept while the fetch, the dialog or the confirmation is still
  // under way.
  if (reviewing_ || context_.desk == nullptr || row < 0 ||
      row >= static_cast<int>(newOrders_.size())) {
    return;
  }
  reviewing_ = true;
  // The row is resolved to an id now, because a reload may replace newOrders_ before the fetch
  // returns.
  const std::string id = newOrders_[static_cast<std::size_t>(row)].id;
  std::weak_ptr<int> alive = alive_;
  service::OrderDesk* desk = context_.desk;
  Dispatch dispatch = context_.dispatch;
  dispatch.toBridge([this, alive, desk, dispatch, id] {
    auto fetched = std::make_shared<platform::Loaded<bridge::TO2Order>>(desk->FetchOrder(id));
    dispatch.toWindow([this, alive, fetched, id] {
      if (alive.expired()) return;
      // A failed fetch clears reviewing_ and shows the reason without reloading.
      if (!*fetched) {
        reviewing_ = false;
        view_.ShowError(fetched->Reason());
        return;
      }
      // reviewing_ stays set here; Review clears it on close, and Decided clears it after
      // confirmation.
      Review(id, fetched->Value());
    });
  });
}

void OrderManagerPresenter::Review(const std::string& id, bridge::TO2Order& order) {
  // Both the table list and the sold-out set are read fresh for each review. They live in this
  // scope, so they outlast the dialog, which ShowOrderDetail runs to completion.
  const std::unique_ptr<catalogue::TZuotList> tables = FreshTables(context_.folder);
  OrderDetailPresenter dialog(order, *tables, service::SoldOutDishes(context_.folder));
  const DialogResult result = view_.ShowOrderDetail(dialog);
  // Closing the dialog without a decision sends nothing to the platform and just reloads.
  if (result == DialogResult::kClosed) {
    reviewing_ = false;
    Reload();
    return;
  }
  const int state = result == DialogResult::kApprove ? service::kAccepted : service::kRefused;
  std::weak_ptr<int> alive = alive_;
  service::OrderDesk* desk = context_.desk;
  Dispatch dispatch = context_.dispatch;
  dispatch.toBridge(
      [this, alive, desk, dispatch, id, state, op = order.Fwaiterid, table = order.FtableId] {
        auto confirmed =
            std::make_shared<platform::Loaded<>>(desk->ConfirmNewOrder(id, state, op, table));
        dispatch.toWindow([this, alive, confirmed] {
          // If the window is gone, the result is dropped.
          if (!alive.expired()) Decided(*confirmed);
        });
      });
}

void OrderManagerPresenter::Decided(const platform::Loaded<>& confirmed) {
  reviewing_ = false;
  // The grid reloads whether or not the confirmation succeeded.
  if (!confirmed) view_.ShowError(confirmed.Reason());
  Reload();
}

void OrderManagerPresenter::List(const service::OrderSearch& search) {
  std::vector<service::StoredOrderRow> rows;
  try {
    rows = service::StoredOrders(reads_.Db()).Search(search);
  } catch (const std::exception& e) {
    view_.ShowError(e.what());
    return;
  }
  stored_ = std::move(rows);
  // A successful search clears the selection and empties the lines, contacts and detail panels, so
  // they never describe an order that has left the list.
  selectedUid_ = 0;
  view_.SetStoredOrders(stored_);
  view_.SetLines({});
  view_.SetContacts({});
  view_.SetDetail({});
}

void OrderManagerPresenter::OnSearch(const std::string& date, const std::string& phone) {
  List({date, phone});
}

void OrderManagerPresenter::OnStoredSelected(int row) {
  if (row < 0 || row >= static_cast<int>(stored_.size())) return;
  const service::StoredOrderRow& order = stored_[static_cast<std::size_t>(row)];
  selectedUid_ = order.uid;
  StoredOrderDetail detail;
  detail.orderDate = order.orderTime;
  detail.diningDate = order.orderTime;
  detail.customer = order.customer;
  detail.table = order.table;
  detail.guests = order.guests;
  // If a read fails part-way, the error is shown and the detail panel is still filled, with memo
  // left empty when its read was not reached.
  try {
    service::StoredOrders orders(reads_.Db());
    view_.SetLines(orders.Lines(order.uid));
    view_.SetContacts(orders.Contacts(order.uid));
    detail.memo = orders.Memo(order.uid);
  } catch (const std::exception& e) {
    view_.ShowError(e.what());
  }
  view_.SetDetail(detail);
}

void OrderManagerPresenter::OnStoredDoubleClicked(int row) {
  // The row is only range-checked; which order was double-clicked is not used.
  if (row < 0 || row >= static_cast<int>(stored_.size())) return;
  OnNewOrderView();
}

void OrderManagerPresenter::OnPrint() {
  // A selectedUid_ of 0 means nothing is selected; List resets it to 0.
  if (selectedUid_ == 0) {
    view_.ShowError(kChooseOrderFirst);
    return;
  }
  try {
    // When the context has no menu, an empty Shoplink menu list, built once, stands in.
    static const catalogue::TMenuList kNoMenu{catalogue::Variant::Shoplink};
    const std::unique_ptr<catalogue::TZuotList> tables = FreshTables(context_.folder);
    bridge::TO2Order order;
    // LoadFromDB returns false when the store has no order with this uid. For example, uid 42
    // shows kOrderGone followed by "42".
    if (!order.LoadFromDB(reads_, selectedUid_, context_.menu ? *context_.menu : kNoMenu,
                          *tables)) {
      view_.ShowError(kOrderGone + std::to_string(selectedUid_));
      return;
    }
    const std::string printer = context_.defaultPrinter();
    context_.print(order.PrePrintText("", context_.clock()), printer);
    // The log entry is written only after print returns; a throwing print skips it and shows the
    // error instead.
    reads_.Log().Event("printed the ticket of order " + store::ForLog(order.FOrderID));
  } catch (const std::exception& e) {
    view_.ShowError(e.what());
  }
}

}  // namespace orvanta::shoplink::ui
