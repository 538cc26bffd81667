#pragma once
// A database file with the store's tables in a fresh temporary folder, without the start-up's
// backup and log: what the administration windows' tests work on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shoplink/store/local_store.h"
#include "shoplink/store/schema.h"
#include "support/temp_folder.h"

namespace orvanta::shoplink::testing {

class SchemaStore : public ::testing::Test {
 protected:
  SchemaStore() : db_(folder_.Path() / store::kDatabaseFileName) {
    // The tests do not outlive a power cut: no waiting for the disk after every statement.
    db_.Execute("PRAGMA synchronous=OFF");
    store::RunSchemaScript(db_, store::SchemaScript());
  }

  store::Database& Db() { return db_; }

  // The first column of the first row of a statement without parameters, as text.
  std::string Scalar(std::string_view sql) {
    store::Query query = db_.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string("<no row>");
  }

  orvanta::testing::TempFolder folder_;
  store::Database db_;
};

}  // namespace orvanta::shoplink::testing
