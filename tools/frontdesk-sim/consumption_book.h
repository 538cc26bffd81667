#pragma once
// What each table has consumed, as the front desk keeps it: one line per ordered dish with its
// quantity, unit, price, tastes and set contents, who ordered it and when, and what happened to it
// since (cancelled, given free, weighed, hastened, served). The bill of a table is read from here.
// Tables are the ids of the table book; texts are GBK as the T-files carry them.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/currency.h"

namespace orvanta::frontdesk {

struct ConsumptionLine {
  std::string id;          // line id, unique in the book ("L" and a number, at most 8 bytes)
  std::string code;        // the front desk's dish code
  std::string deviceCode;  // the code devices know the dish by
  std::string name;        // dish name; the typed name of the free-name dish
  text::Currency ordered;  // quantity ordered (the confirmed weight of a weighed dish)
  text::Currency cancelled;
  text::Currency free;  // given free
  std::string unit;
  text::Currency price;  // per unit
  text::Currency extraCharge;
  std::string tastes;
  std::string method;      // cooking-method code
  std::string setId;       // a member line: the set meal it belongs to
  std::string setHead;     // a member line: the id of its set's head line, when one was ordered
  bool isSetHead = false;  // the head line of a set meal
  bool weighed = false;    // sold by weight: the weight is to be confirmed
  bool weightConfirmed = false;
  std::string device;  // the ordering device's number
  std::string waiter;  // the table's waiter
  std::string stamp;   // the order stamp
  std::string time;    // "hh:mm:ss" when booked
  int hastened = 0;
  std::string notice;  // the last kitchen notice
  bool served = false;
  bool timingStopped = false;

  text::Currency Remaining() const { return ordered - cancelled; }
  // What the line costs: (remaining - free) x price + the extra charge while anything remains.
  text::Currency Amount() const;
};

class ConsumptionBook {
 public:
  // Appends the line to the table with a new line id and returns that id.
  std::string Add(const std::string& table, ConsumptionLine line);

  const std::vector<ConsumptionLine>& Lines(const std::string& table) const;
  std::vector<ConsumptionLine>& Lines(const std::string& table);
  bool HasLines(const std::string& table) const;
  // The line with this id at the table; null when none.
  ConsumptionLine* FindLine(const std::string& table, std::string_view id);
  // The lines at the table that are the dish (by code or device code), newest first.
  std::vector<ConsumptionLine*> FindDish(const std::string& table, std::string_view code);

  // The table's consumption (and what was paid of it) moves to another table (a moved table);
  // lines already there stay.
  void Move(const std::string& from, const std::string& to);
  // The table's consumption and what was paid of it are gone (a cleared or settled table).
  void Clear(const std::string& table);

  // What was paid so far at a table that is not settled yet.
  void AddReceived(const std::string& table, text::Currency amount);
  text::Currency Received(const std::string& table) const;

  text::Currency Total(const std::string& table) const;
  const std::map<std::string, std::vector<ConsumptionLine>>& Tables() const { return tables_; }

  // The whole book as UTF-8 text, one line per consumption line, fields separated by tabs:
  // table, line id, dish code, name, ordered, cancelled, free, unit, price, extra charge, tastes,
  // set id, set head line, device, order stamp, hastened, served.
  std::string Dump() const;

 private:
  std::map<std::string, std::vector<ConsumptionLine>> tables_;
  std::map<std::string, text::Currency> received_;
  long long nextId_ = 1;
};

}  // namespace orvanta::frontdesk
