/*
 * Keeps the payment records the relay issued in a bounded deque under one mutex. Issue numbers and
 * stores a request. Check and Find look a record up by id, and Check also counts the lookup.
 * MarkPaid flags a record paid, and Records dumps them all. Each lookup is a linear scan over at
 * most kMaxGoods entries.
 */
#include "pay_book.h"

#include <cstdio>

namespace platform_sim {

Goods PayBook::Issue(PayKind kind, Goods request, const std::string& urlBase) {
  std::lock_guard lock(mutex_);
  char id[32];
  // One counter serves both kinds, so after ALI000003 comes WX000004. Past 999999 the number only
  // grows wider and still fits in 32 bytes.
  std::snprintf(id, sizeof id, "%s%06lld", kind == PayKind::kAlipay ? "ALI" : "WX", next_++);
  request.id = id;
  request.kind = kind;
  request.url = urlBase + id;
  // The amount comes from the goods text alone, so a text without a price member gives an empty
  // amount.
  request.amount = GoodsPrice(request.goodsText);
  request.paid = false;
  goods_.push_back(request);
  // Once the oldest record is dropped, Check, Find and MarkPaid treat its id as unknown.
  if (goods_.size() > kMaxGoods) goods_.pop_front();
  return request;
}

std::optional<Goods> PayBook::Check(const std::string& id) {
  std::lock_guard lock(mutex_);
  for (Goods& g : goods_) {
    if (g.id != id) continue;
    // The copy is taken after the increment, so its count includes this call.
    ++g.checks;
    return g;
  }
  return std::nullopt;
}

std::optional<Goods> PayBook::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const Goods& g : goods_) {
    if (g.id == id) return g;
  }
  return std::nullopt;
}

bool PayBook::MarkPaid(const std::string& id, const std::string& buyer) {
  std::lock_guard lock(mutex_);
  for (Goods& g : goods_) {
    if (g.id != id) continue;
    g.paid = true;
    g.buyer = buyer;
    return true;
  }
  return false;
}

nlohmann::json PayBook::Records() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const Goods& g : goods_) {
    list.push_back({{"goodid", g.id},
                    {"kind", g.kind == PayKind::kAlipay ? "alipay" : "wxpay"},
                    {"url", g.url},
                    {"pushid", g.pushId},
                    {"shopid", g.shopId},
                    {"appid", g.appId},
                    {"deskname", g.deskName},
                    {"xiaofid", g.consumptionId},
                    {"goodinfo", g.goodsText},
                    {"amount", g.amount},
                    {"paid", g.paid},
                    {"buyer", g.buyer},
                    {"checks", g.checks}});
  }
  return {{"goods", list}};
}

std::string GoodsPrice(const std::string& goodsText) {
  // Not strict JSON (a comma before the closing brace), so the member is found by its text.
  const std::string key = "\"price\"";
  const std::size_t at = goodsText.find(key);
  if (at == std::string::npos) return {};
  // If no colon follows the key, find starts at npos and finds nothing. Example: in "price":
  // "12.5", the colon is found, then the next quote, giving 12.5.
  const std::size_t open = goodsText.find('"', goodsText.find(':', at + key.size()));
  if (open == std::string::npos) return {};
  const std::size_t close = goodsText.find('"', open + 1);
  if (close == std::string::npos) return {};
  return goodsText.substr(open + 1, close - open - 1);
}

}  // namespace platform_sim
