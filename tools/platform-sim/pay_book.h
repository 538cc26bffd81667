#pragma once
// What the simulated payment relay keeps: one goods record per QR code it issued (Alipay or
// WeChat), with the bill's goods text as the restaurant sent it, until a person or a test marks
// it paid. At most kMaxGoods are kept; the oldest go first.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform_sim {

enum class PayKind { kAlipay, kWeChat };

struct Goods {
  std::string id;  // "ALI000001" or "WX000001"
  PayKind kind = PayKind::kAlipay;
  std::string url;  // the QR code's page
  std::string pushId, shopId, appId, deskName, consumptionId;
  std::string goodsText;  // the goods description as received (UTF-8)
  std::string amount;     // its price member
  bool paid = false;
  std::string buyer{};
  int checks = 0;  // how often the restaurant asked whether it is paid
};

class PayBook {
 public:
  static constexpr std::size_t kMaxGoods = 10000;

  // Issues a new goods id; `urlBase` + the id is its QR code's address.
  Goods Issue(PayKind kind, Goods request, const std::string& urlBase);
  // The goods as the restaurant asks about it (counted); nullopt for an unknown id.
  std::optional<Goods> Check(const std::string& id);
  std::optional<Goods> Find(const std::string& id) const;
  // Marks it paid by `buyer`; false for an unknown id.
  bool MarkPaid(const std::string& id, const std::string& buyer);
  nlohmann::json Records() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Goods> goods_;
  long long next_ = 1;
};

// The price member of the goods text ("price": "12.5"); empty when it has none.
std::string GoodsPrice(const std::string& goodsText);

}  // namespace platform_sim
