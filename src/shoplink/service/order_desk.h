#pragma once
// The order manager's work with the platform: the list of new orders that wait for the
// restaurant's decision, one order fetched (and stored) for review, the decision sent back. It
// goes through the one platform client, so it never interleaves with the polling tick's requests;
// the windows run it on the bridge's thread, the command line in place.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/menu_list.h"
#include "catalogue/zuot.h"
#include "platform/loaded.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/client/twx_client.h"
#include "shoplink/service/new_order_list.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::service {

// do_confirm_new's states.
inline constexpr int kAccepted = 1;
inline constexpr int kRefused = -1;

inline constexpr char kNewOrdersFailed[] = "新订单读取失败：";
inline constexpr char kFetchFailed[] = "订单获取失败：";
inline constexpr char kUnreadableOrder[] = "订单无法读取：";
inline constexpr char kConfirmFailed[] = "订单确认失败：";

// What a reload of the new-order list found.
struct NewOrdersFetch {
  // The list, or nullopt when the answer held none (the grid keeps its rows).
  std::optional<NewOrderList> list;
  // Why the platform gave no answer ("新订单读取失败：无法连接"); empty when it answered.
  std::string error;
};

class OrderDesk {
 public:
  // `tables` names an order's table as it is stored; it and `menu` are read on the thread that
  // runs the desk's work.
  OrderDesk(client::TWXClient& client, store::LocalStore& store, const catalogue::TMenuList& menu,
            const catalogue::TZuotList& tables);

  // A request of the client's is under way now (the polling tick's, another window's).
  bool ClientBusy() const { return client_.FisBusy(); }

  // do_get_new. Throws client::ClientBusyError when the client stays taken.
  NewOrdersFetch FetchNewOrders();
  // do_get_order: the order fetched, read and stored; else why not ("订单获取失败：…" or
  // "订单无法读取：…"). Never throws.
  platform::Loaded<bridge::TO2Order> FetchOrder(const std::string& id);
  // do_confirm_new with state kAccepted or kRefused, the operator and the table: Ok once the
  // platform took it, else why not (no answer, or the platform's own refusal text). Never throws.
  platform::Loaded<> ConfirmNewOrder(const std::string& id, int state, const std::string& op,
                                     const std::string& table);

 private:
  // Why the last call failed in transfer, when the client counted a failure since `before`.
  std::string TransferFailure(std::uint64_t before) const;

  client::TWXClient& client_;
  store::LocalStore& store_;
  const catalogue::TMenuList& menu_;
  const catalogue::TZuotList& tables_;
};

}  // namespace orvanta::shoplink::service
