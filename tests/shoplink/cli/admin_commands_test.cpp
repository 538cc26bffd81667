/*
 * Drives RunAdminCommand in process on a copy of the demo restaurant folder, capturing the output
 * and error streams, with the clock read from now_. For cases that need a real process, it runs
 * the built shoplink-admin program as a child. The tests go from init and catalogue import through
 * storing orders and payments to listing, ticket and kitchen-command printing, check and backup.
 * Bad input must exit with 1 and usage mistakes with 2, both leaving the store unchanged. Commands
 * that only read must not create the database, and the committed demo database must match an
 * import of the demo catalogue.
 */
#include "shoplink/cli/admin_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "platform/files.h"
#include "shoplink/support/store_fixture.h"
#include "support/temp_folder.h"
#include "text/codec.h"

namespace orvanta::shoplink::cli {
namespace {

using testing::At;

const std::filesystem::path kDemo = std::filesystem::path(ORVANTA_SOURCE) / "examples" / "demo";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// The demo restaurant copied into a fresh program folder.
class AdminTest : public ::testing::Test {
 protected:
  // The copied demo database under shoplink is deleted, so the only database a test sees is the
  // one its commands create in the folder itself.
  AdminTest() {
    std::filesystem::copy(kDemo, folder_.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder_ / "shoplink" / "vuveri.db");
  }

  // Each call builds a fresh AdminContext whose clock reads now_ when asked, so a test can move
  // now_ between commands.
  Outcome Admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    AdminContext context{folder_.Path(), [this] { return now_; }};
    const int code = RunAdminCommand(args, context, out, err);
    return {code, out.str(), err.str()};
  }

  std::string Demo(const char* name) const { return (folder_ / "shoplink" / name).string(); }

  // The log's bytes are GBK and are converted to UTF-8 so tests can search them with UTF-8
  // literals; a missing log reads as empty.
  std::string Log() const {
    const auto bytes = platform::ReadFile(folder_ / "log" / "TAVO202612.log");
    return bytes ? text::GbkToUtf8(*bytes) : std::string();
  }

  // The first column of the first row of a query of the store, as text.
  std::string StoreScalar(std::string_view sql) const {
    // A separate connection is opened per call, so it sees what the commands committed.
    store::Database db(folder_.Path() / std::string(store::kDatabaseFileName));
    store::Query query = db.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string("<no row>");
  }

  // The demo database with the demo's two orders and payments stored.
  void StoreTheDemo() {
    ASSERT_EQ(Admin({"init"}).code, 0);
    ASSERT_EQ(Admin({"import-catalogue"}).code, 0);
    ASSERT_EQ(Admin({"store-order", Demo("order-dinein.json")}).code, 0);
    ASSERT_EQ(Admin({"store-order", Demo("order-takeaway.json")}).code, 0);
    ASSERT_EQ(Admin({"store-payments", Demo("payments.json")}).code, 0);
  }

  orvanta::testing::TempFolder folder_;
  platform::LocalTime now_ = At(2026, 12, 13, 12, 30);
};

TEST_F(AdminTest, TheDemoOrdersGoInAndComeOut) {
  const Outcome init = Admin({"init"});
  EXPECT_EQ(init.code, 0) << init.err;
  const Outcome import = Admin({"import-catalogue"});
  // These counts are those of the demo catalogue files.
  EXPECT_EQ(import.out, "imported 73 dishes, 12 categories, 26 tastes, 2 areas, 24 tables\n");
  // DISTINCT leaves one value: every imported dish is stamped with the clock at import.
  EXPECT_EQ(StoreScalar("SELECT group_concat(DISTINCT lastmodify) FROM CAIP"),
            "2026-12-13 12:30:00");

  const Outcome dineIn = Admin({"store-order", Demo("order-dinein.json")});
  EXPECT_EQ(dineIn.code, 0);
  // The dish not on the menu is still stored as one of the 5 lines, with a warning on the error
  // stream and in the log.
  EXPECT_EQ(dineIn.out, "stored order 20261213000125 as uid 1 (5 lines, total 204)\n");
  EXPECT_EQ(dineIn.err, "warning: dish code \"09999\" is not on the menu\n");
  EXPECT_NE(Log().find("2026-12-13 12:30:00 order 20261213000125: dish code \"09999\" is not on "
                       "the menu"),
            std::string::npos);
  EXPECT_EQ(Admin({"store-order", Demo("order-takeaway.json")}).code, 0);
  EXPECT_EQ(Admin({"store-payments", Demo("payments.json")}).out, "stored 2 payments\n");

  const Outcome orders = Admin({"orders"});
  // Listing columns are tab-separated; the takeaway order shows 外卖 where a dine-in order shows its
  // table code.
  EXPECT_NE(orders.out.find("\t20261213000125\t堂食\t0103\t4\t204\t005\t5\n"), std::string::npos)
      << orders.out;
  EXPECT_NE(orders.out.find("\t20261213000126\t外卖\t外卖\t1\t76\t005\t3\n"), std::string::npos);
  EXPECT_TRUE(orders.out.ends_with("2 orders\n"));

  const Outcome ticket = Admin({"ticket", "1"});
  EXPECT_EQ(ticket.code, 0);
  // Ticket lines end in CRLF, and the table appears by its name A03, not its code.
  EXPECT_NE(ticket.out.find("时间：2026-12-13 12:30:00\r\n台号：A03        人数：4\r\n"),
            std::string::npos)
      << ticket.out;
  EXPECT_NE(ticket.out.find("宫保鸡丁不要花生    2份    76元\r\n"), std::string::npos);
  // --gbk gives the same ticket, byte for byte, converted to GBK.
  EXPECT_EQ(Admin({"ticket", "1", "--gbk"}).out, text::Utf8ToGbk(ticket.out));

  const Outcome command = Admin({"command", "2"});
  // Only the start of the command text, up to the first newline after offset 30, is compared
  // exactly.
  EXPECT_EQ(command.out.substr(0, command.out.find("\n", 30)),
            "KT   0000\n外卖 1 005   \nDC   0000 1");
  EXPECT_NE(command.out.find("外卖    08001 2    "), std::string::npos) << command.out;

  const Outcome check = Admin({"check"});
  EXPECT_EQ(check.code, 0);
  EXPECT_NE(check.out.find("integrity: ok\n"), std::string::npos);
  // 8 lines = the dine-in order's 5 plus the takeaway's 3.
  EXPECT_NE(check.out.find("ORDERITEMS    8\n"), std::string::npos) << check.out;

  now_ = At(2026, 12, 13, 13);
  // The default backup goes to dbbackup under a name built from the clock to the hour, which is
  // why now_ moves first.
  const Outcome backup = Admin({"backup"});
  EXPECT_EQ(backup.out,
            "backup made: " + (folder_ / "dbbackup" / "vuveri_20261213_13").string() + "\n");
  EXPECT_EQ(testing::IntegrityOf(folder_ / "dbbackup" / "vuveri_20261213_13"), "ok");
  EXPECT_EQ(Admin({"backup", "--to", (folder_ / "copy.db").string()}).code, 0);
  EXPECT_EQ(testing::IntegrityOf(folder_ / "copy.db"), "ok");
}

// What an administrator may get wrong, and what a broken platform answer does: a clear reason,
// a log line, exit code 1, and the stored orders as they were.
TEST_F(AdminTest, BadInputIsRefusedAndChangesNothing) {
  StoreTheDemo();
  const std::string huge = (folder_ / "huge.json").string();
  // 9 << 20 is 9 MiB, just over the 8388608-byte (8 MiB) read limit the error names.
  platform::WriteFileAtomically(huge, std::string(9 << 20, ' '));
  folder_.Write("html.json", "<html><body>502 Bad Gateway</body></html>");
  folder_.Write("partial.json", R"({"id": "X1", "cust": "x"})");
  folder_.Write("notok.json", R"({"status": 0, "info": "sign error"})");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"store-order", (folder_ / "html.json").string()},
       "order answer refused: answer is not JSON"},
      {{"store-order", (folder_ / "partial.json").string()},
       R"(order answer refused: order member "phone" is missing)"},
      {{"store-order", huge},
       "cannot read " + huge + " (missing, unreadable or over 8388608 bytes)"},
      {{"store-order", (folder_ / "missing.json").string()}, "cannot read"},
      {{"store-payments", (folder_ / "notok.json").string()},
       R"(payment answer without status 1: {"status": 0, "info": "sign error"})"},
      {{"ticket", "99"}, "no stored order with uid 99"},
      {{"ticket", "1; DROP TABLE ORDERFORM"}, "not an order uid: 1; DROP TABLE ORDERFORM"},
      {{"ticket", "1", "--printer", "NoSuchPrinter"}, "打开打印机失败 NoSuchPrinter"},
  };
  // CUPS is pointed at a socket path that does not exist, so the printer case fails without a
  // print system.
  setenv("CUPS_SERVER", (folder_ / "no-cups.sock").c_str(), 1);
  for (const Case& c : cases) {
    const Outcome run = Admin(c.args);
    EXPECT_EQ(run.code, 1) << c.args[0];
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    // Every refusal must also reach the log.
    EXPECT_NE(Log().find(c.error), std::string::npos) << c.error;
  }
  // The print failure is logged with the time, the command and the text id of the order it was
  // for.
  EXPECT_NE(Log().find("2026-12-13 12:30:00 ticket: print ticket of order 20261213000125: "
                       "打开打印机失败 NoSuchPrinter"),
            std::string::npos)
      << Log();
  // Afterwards both demo orders, their eight lines and both payments are still there.
  const Outcome orders = Admin({"orders"});
  EXPECT_TRUE(orders.out.ends_with("2 orders\n")) << orders.out;
  EXPECT_NE(Admin({"check"}).out.find("ORDERITEMS    8\n"), std::string::npos);
  EXPECT_NE(Admin({"check"}).out.find("PAYFORM       2\n"), std::string::npos);
}

// The demo's database is what importing the demo catalogue makes, and holds no orders: it cannot
// drift from the catalogue files.
TEST_F(AdminTest, TheDemoDatabaseIsTheDemoCatalogue) {
  ASSERT_EQ(Admin({"import-catalogue"}).code, 0);
  store::Database db(folder_ / "vuveri.db");
  // The committed demo database from the source tree is attached next to the one just imported.
  store::Query attach = db.Prepare("ATTACH DATABASE @FILE AS demo");
  attach.Bind("@FILE", (kDemo / "shoplink" / "vuveri.db").string()).Execute();
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"CAIP",
       "ID,Name,QCode,EName,CateID,Unit,Price,Taste,bVarPrice,bVarName,bVarQty,bTaste,bOnline,"
       "TastePrice,[DESC]"},
      {"LEIB1", "*"},
      {"KOUW", "*"},
      {"KONGJ", "*"},
      {"ZHUOT", "*"}};
  for (const auto& [table, columns] : tables) {
    // EXCEPT in both directions: zero rows each way means the two tables hold the same rows,
    // compared as sets.
    for (const auto& [from, to] : {std::pair{"main", "demo"}, std::pair{"demo", "main"}}) {
      store::Query differ =
          db.Prepare("SELECT count(*) FROM (SELECT " + columns + " FROM " + from + "." + table +
                     " EXCEPT SELECT " + columns + " FROM " + to + "." + table + ")");
      ASSERT_TRUE(differ.Step());
      EXPECT_EQ(differ.Int(0), 0) << table << " rows of " << from << " not in " << to;
    }
  }
  // The committed file must hold no orders, order lines or payments.
  for (const char* table : {"ORDERFORM", "ORDERITEMS", "PAYFORM"}) {
    store::Query count = db.Prepare(std::string("SELECT count(*) FROM demo.") + table);
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 0) << table;
  }
}

// A usage mistake names itself on the first line, with the program's name, before the usage.
TEST_F(AdminTest, UsageMistakes) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  for (const Case& c : {
           Case{{}, "no command given"},
           Case{{"frobnicate"}, "unknown command frobnicate"},
           Case{{"--bogus"}, "unknown option --bogus"},
           Case{{"orders", "--bogus"}, "unknown option --bogus"},
           Case{{"orders", "extra"}, "wrong arguments for orders"},
           Case{{"ticket"}, "wrong arguments for ticket"},
           Case{{"ticket", "1", "--printer"}, "wrong arguments for ticket"},
       }) {
    const Outcome run = Admin(c.args);
    // Usage mistakes exit with 2, unlike refused input, which exits with 1.
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.starts_with(std::string("shoplink-admin: ") + c.problem +
                                    "\n"
                                    "usage: shoplink-admin"))
        << run.err;
  }
  // None of the mistakes created a database.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "vuveri.db"));
}

// Commands that read the store refuse a folder without one and leave no empty database behind;
// those that fill it create it.
TEST_F(AdminTest, ReadingCommandsNeverCreateTheDatabase) {
  const std::string file = (folder_ / "vuveri.db").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"orders"}, {"check"}, {"backup"}, {"ticket", "1"}, {"command", "1"}}) {
    const Outcome run = Admin(args);
    EXPECT_EQ(run.code, 1) << args[0];
    // The exact text names the program, the path it looked for, and the command that creates it.
    EXPECT_EQ(run.err,
              "shoplink-admin: no database " + file + " (\"shoplink-admin init\" creates it)\n");
    EXPECT_FALSE(std::filesystem::exists(file)) << args[0];
  }
  EXPECT_EQ(Admin({"init"}).code, 0);
  // After init, the same reading command succeeds on the empty database.
  EXPECT_EQ(Admin({"orders"}).code, 0);
}

// The program itself, as an administrator runs it, on a database file that is not one.
TEST_F(AdminTest, TheProgramOnADamagedDatabase) {
  // A file of one repeated byte that is not a database.
  folder_.Write("vuveri.db", std::string(8192, '\x42'));
  e2e::ChildOptions options;
  options.argv = {std::string(ORVANTA_BIN) + "/shoplink-admin", "--home", folder_.Path().string(),
                  "check"};
  options.output = folder_ / "admin.out";
  // RunProgram waits for the child for at most 20 seconds.
  const e2e::RunResult result = e2e::RunProgram(options, std::chrono::seconds(20));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("cannot open the database " + (folder_ / "vuveri.db").string() +
                               ": file is not a database"),
            std::string::npos)
      << result.output;
  // The check must leave the damaged file exactly as it was.
  EXPECT_EQ(platform::ReadFile(folder_ / "vuveri.db"), std::string(8192, '\x42'));

  options.argv = {std::string(ORVANTA_BIN) + "/shoplink-admin", "--help"};
  options.output = folder_ / "help.out";
  const e2e::RunResult help = e2e::RunProgram(options, std::chrono::seconds(20));
  EXPECT_EQ(help.exitCode, 0);
  // --help is not a mistake: it exits with 0 and starts with the usage.
  EXPECT_TRUE(help.output.starts_with("usage: shoplink-admin")) << help.output;
}

}  // namespace
}  // namespace orvanta::shoplink::cli
