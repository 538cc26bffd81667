#pragma once
// The front desk's reservations as the stand-in keeps them in memory. Texts are GBK as the
// T-files carry them.
#include <optional>
#include <string>
#include <vector>

namespace orvanta::frontdesk {

struct Reservation {
  std::string number;
  std::string table;  // table id of the table book; empty when none was given
  std::string guest;
  std::string phone;
  std::string kind;
  int guests = 0;
  std::string arrival;  // as the device wrote it, e.g. "2024-01-02 18:00"
  std::string remark;
  std::string booked;  // when the front desk took it, "yyyy-mm-dd hh:nn"
  bool arrived = false;
};

class ReservationBook {
 public:
  // Appends; false when the number is taken.
  bool Add(Reservation reservation);

  // The reservations whose arrival falls on `date` (digits only, "yyyymmdd"; empty: any day) and
  // whose number, guest or phone holds each non-empty text.
  std::vector<const Reservation*> Search(const std::string& date, const std::string& text1,
                                         const std::string& text2) const;
  // The reservation of a table whose guests have not arrived yet.
  Reservation* Waiting(const std::string& table);
  Reservation* ByNumber(const std::string& number);
  const std::vector<Reservation>& All() const { return reservations_; }

 private:
  std::vector<Reservation> reservations_;
};

// "yyyymmdd" of a date text written with any separators ("2024-01-02 18:00" gives 20240102).
std::string DateDigits(const std::string& text);

}  // namespace orvanta::frontdesk
