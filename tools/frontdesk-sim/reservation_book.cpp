/*
 * Keeps reservations in a vector in the order they were added and finds them by linear scans: by
 * number, by table among guests not yet arrived, or by day and text. DateDigits reduces an arrival
 * text to the eight date digits that Search compares.
 */
#include "reservation_book.h"

namespace orvanta::frontdesk {
namespace {

bool Holds(const Reservation& r, const std::string& text) {
  // An empty text matches every reservation, so an empty search text does not filter.
  if (text.empty()) return true;
  return r.number.find(text) != std::string::npos || r.guest.find(text) != std::string::npos ||
         r.phone.find(text) != std::string::npos;
}

}  // namespace

std::string DateDigits(const std::string& text) {
  std::string digits;
  for (char c : text) {
    // Stops after eight digits, so "2024-01-02 18:00" gives "20240102"; a shorter date gives only
    // the digits it has.
    if (c == ' ' && digits.size() >= 8) break;  // the time of day follows
    if (c >= '0' && c <= '9') digits += c;
    if (digits.size() == 8) break;
  }
  return digits;
}

bool ReservationBook::Add(Reservation reservation) {
  // A duplicate number is refused and the list stays unchanged.
  if (ByNumber(reservation.number)) return false;
  reservations_.push_back(std::move(reservation));
  return true;
}

std::vector<const Reservation*> ReservationBook::Search(const std::string& date,
                                                        const std::string& text1,
                                                        const std::string& text2) const {
  std::vector<const Reservation*> found;
  for (const Reservation& r : reservations_) {
    if (!date.empty() && DateDigits(r.arrival) != date) continue;
    // Both texts must be found; either one may be in the number, guest or phone.
    if (Holds(r, text1) && Holds(r, text2)) found.push_back(&r);
  }
  return found;
}

Reservation* ReservationBook::Waiting(const std::string& table) {
  for (Reservation& r : reservations_) {
    // The first match in the order added wins, and an empty table never matches.
    if (!r.arrived && !r.table.empty() && r.table == table) return &r;
  }
  return nullptr;
}

Reservation* ReservationBook::ByNumber(const std::string& number) {
  for (Reservation& r : reservations_) {
    if (r.number == number) return &r;
  }
  return nullptr;
}

}  // namespace orvanta::frontdesk
