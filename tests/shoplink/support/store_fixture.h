#pragma once
// A store in a fresh temporary program folder, prepared as at start-up, with a clock the test
// sets; and small helpers to look into the database and the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "shoplink/store/local_store.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::shoplink::testing {

inline platform::LocalTime At(int year, int month, int day, int hour, int minute = 0) {
  platform::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() { Open(); }

  // (Re)opens the store on the folder, prepared as at start-up.
  void Open() {
    store_.reset();
    store_ = std::make_unique<store::LocalStore>(folder_.Path(), [this] { return now_; });
    store::PrepareStore(*store_);
  }

  store::LocalStore& Store() { return *store_; }
  store::Database& Db() { return store_->Db(); }

  // The first column of the first row of a statement without parameters, as text.
  std::string Scalar(std::string_view sql) {
    store::Query query = Db().Prepare(sql);
    return query.Step() ? query.Text(0) : std::string("<no row>");
  }

  // This month's log, as UTF-8.
  std::string LogText() const {
    auto bytes = platform::ReadFile(store_->Log().CurrentFile());
    return bytes ? text::GbkToUtf8(*bytes) : std::string();
  }

  orvanta::testing::TempFolder folder_;
  platform::LocalTime now_ = At(2026, 12, 13, 9, 30);
  std::unique_ptr<store::LocalStore> store_;
};

// "ok" when SQLite finds nothing wrong with the database file.
inline std::string IntegrityOf(const std::filesystem::path& file) {
  store::Database db(file);
  store::Query check = db.Prepare("PRAGMA integrity_check");
  std::string result;
  while (check.Step()) result += check.Text(0);
  return result;
}

}  // namespace orvanta::shoplink::testing
