/*
 * Keeps each table's consumption lines in one map and what was paid at each table in a second map,
 * both keyed by table id. Add appends lines with ids drawn from one counter. Move and Clear act on
 * both maps together, so a table's payments follow its lines. Amount prices each line, and Total
 * sums those prices for the table's bill.
 */
#include "consumption_book.h"

#include <algorithm>

#include "text/codec.h"

namespace orvanta::frontdesk {
namespace {

// The const Lines returns this shared empty vector for an unknown table instead of creating an
// entry.
const std::vector<ConsumptionLine> kNoLines;

// Quantity x price, in the currency's fixed point, rounded half away from zero.
text::Currency Times(text::Currency quantity, text::Currency price) {
  // Both operands carry the fixed-point scale, so dividing once by kScale brings the product back
  // to currency units. A leftover half unit rounds away from zero: 2.5 units become 3 and -2.5
  // become -3.
  const long double product =
      static_cast<long double>(quantity.Units()) * price.Units() / text::Currency::kScale;
  return text::Currency::FromUnits(
      static_cast<std::int64_t>(product < 0 ? product - 0.5L : product + 0.5L));
}

}  // namespace

text::Currency ConsumptionLine::Amount() const {
  const text::Currency remaining = Remaining();
  // When everything ordered was cancelled, the line costs nothing, and its extra charge is dropped
  // too.
  if (remaining <= text::Currency()) return {};
  // For example, 3 ordered, 1 cancelled and 1 free cost 1 × price plus the extra charge. When all
  // that remains is free, only the extra charge is left.
  return Times(remaining - free, price) + extraCharge;
}

std::string ConsumptionBook::Add(const std::string& table, ConsumptionLine line) {
  // The counter only grows, so ids are never reused, even after a table is cleared.
  line.id = "L" + std::to_string(nextId_++);
  std::string id = line.id;
  tables_[table].push_back(std::move(line));
  return id;
}

const std::vector<ConsumptionLine>& ConsumptionBook::Lines(const std::string& table) const {
  const auto it = tables_.find(table);
  // A lookup that does not insert, so const callers such as HasLines and Total leave the map
  // unchanged.
  return it == tables_.end() ? kNoLines : it->second;
}

std::vector<ConsumptionLine>& ConsumptionBook::Lines(const std::string& table) {
  // Creates an empty entry for an unknown table; that entry then shows in Tables().
  return tables_[table];
}

bool ConsumptionBook::HasLines(const std::string& table) const { return !Lines(table).empty(); }

ConsumptionLine* ConsumptionBook::FindLine(const std::string& table, std::string_view id) {
  const auto it = tables_.find(table);
  if (it == tables_.end() || id.empty()) return nullptr;
  for (ConsumptionLine& line : it->second) {
    if (line.id == id) return &line;
  }
  return nullptr;
}

std::vector<ConsumptionLine*> ConsumptionBook::FindDish(const std::string& table,
                                                        std::string_view code) {
  std::vector<ConsumptionLine*> found;
  const auto it = tables_.find(table);
  if (it == tables_.end() || code.empty()) return found;
  // Walking backwards gives newest first, because Add always appends.
  for (auto line = it->second.rbegin(); line != it->second.rend(); ++line) {
    if (line->code == code || line->deviceCode == code) found.push_back(&*line);
  }
  return found;
}

void ConsumptionBook::Move(const std::string& from, const std::string& to) {
  // Without this guard, the received amount would be added to itself and then erased.
  if (from == to) return;
  const auto it = tables_.find(from);
  if (it == tables_.end()) return;
  // The lines are moved out before the erase, which would otherwise destroy them.
  std::vector<ConsumptionLine> moved = std::move(it->second);
  tables_.erase(it);
  std::vector<ConsumptionLine>& target = tables_[to];
  target.insert(target.end(), std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
  // The received amount is merged into the target's and removed from the source, so Received(from)
  // then gives zero.
  if (const auto paid = received_.find(from); paid != received_.end()) {
    received_[to] += paid->second;
    received_.erase(from);
  }
}

void ConsumptionBook::Clear(const std::string& table) {
  tables_.erase(table);
  received_.erase(table);
}

void ConsumptionBook::AddReceived(const std::string& table, text::Currency amount) {
  received_[table] += amount;
}

text::Currency ConsumptionBook::Received(const std::string& table) const {
  const auto it = received_.find(table);
  return it == received_.end() ? text::Currency() : it->second;
}

text::Currency ConsumptionBook::Total(const std::string& table) const {
  text::Currency total;
  // An unknown table has no lines and totals zero.
  for (const ConsumptionLine& line : Lines(table)) total += line.Amount();
  return total;
}

std::string ConsumptionBook::Dump() const {
  std::string out;
  for (const auto& [table, lines] : tables_) {
    for (const ConsumptionLine& l : lines) {
      const std::string fields[] = {table,
                                    l.id,
                                    l.code,
                                    l.name,
                                    l.ordered.ToString(),
                                    l.cancelled.ToString(),
                                    l.free.ToString(),
                                    l.unit,
                                    l.price.ToString(),
                                    l.extraCharge.ToString(),
                                    l.tastes,
                                    l.setId,
                                    l.setHead,
                                    l.device,
                                    l.stamp,
                                    std::to_string(l.hastened),
                                    l.served ? "1" : "0"};
      std::string row;
      for (const std::string& field : fields) {
        if (!row.empty()) row += '\t';
        // Amounts are written with ToString, and the GBK texts are converted to UTF-8.
        row += text::GbkToUtf8(field);
      }
      out += row + "\n";
    }
  }
  return out;
}

}  // namespace orvanta::frontdesk
