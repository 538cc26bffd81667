/*
 * Runs the shoplink-admin command line. RunAdminCommand hands order commands to their own runner,
 * checks the words with UsageProblem, and tries the menu and table windows' commands. Otherwise
 * Dispatch picks a handler by command name and word count. Handlers open the store through
 * OpenStore, which refuses a missing database unless the command creates it, and they report
 * errors by throwing Failed. RunAdminCommand writes a Failed to the error stream and the shop log
 * and returns 1; a return of 2 means wrong arguments and adds the usage text.
 */
#include "shoplink/cli/admin_commands.h"

#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "catalogue/catalogue.h"
#include "platform/files.h"
#include "shoplink/bridge/intake.h"
#include "shoplink/bridge/o2_order.h"
#include "shoplink/bridge/order_lines.h"
#include "shoplink/bridge/platform_json.h"
#include "shoplink/cli/dish_commands.h"
#include "shoplink/cli/menu_commands.h"
#include "shoplink/cli/order_commands.h"
#include "shoplink/cli/table_commands.h"
#include "shoplink/store/backup.h"
#include "shoplink/store/catalogue_import.h"
#include "shoplink/store/local_store.h"
#include "shoplink/store/raw_printer.h"
#include "shoplink/store/schema.h"
#include "text/codec.h"
#include "text/gbk_width.h"

namespace orvanta::shoplink::cli {

namespace {

using store::LocalStore;

// Every error line starts with the program's name.
constexpr char kProgram[] = "shoplink-admin: ";

// A failure the command reports on the error stream and in the log.
struct Failed {
  // Already worded for the user. RunAdminCommand prints it after the program name and logs it
  // under the command's name.
  std::string message;
};

// Holds references, so both streams must outlive the handler call that receives it.
struct Io {
  std::ostream& out;
  std::ostream& err;
};

// The commands that only read or copy the store never create it: a mistyped --home must not
// leave an empty vuveri.db behind.
enum class Missing { kCreate, kRefuse };

// With kRefuse the database file must already exist, and a failed existence check counts as
// missing. A DatabaseError while opening becomes a Failed naming the file's path.
std::unique_ptr<LocalStore> OpenStore(const AdminContext& context,
                                      Missing missing = Missing::kRefuse) {
  const std::filesystem::path file = context.folder / store::kDatabaseFileName;
  std::error_code ec;
  if (missing == Missing::kRefuse && !std::filesystem::exists(file, ec)) {
    throw Failed{"no database " + file.string() + " (\"shoplink-admin init\" creates it)"};
  }
  try {
    return std::make_unique<LocalStore>(context.folder, context.clock);
  } catch (const store::DatabaseError& e) {
    throw Failed{"cannot open the database " + file.string() + ": " + e.what()};
  }
}

catalogue::Catalogue OpenCatalogue(const AdminContext& context) {
  // shoplink loads its menu with a zero business date.
  return catalogue::Catalogue(context.folder, catalogue::Variant::Shoplink, 0);
}

// Accepts only a text that reads wholly as a positive number. Example: "12" passes; "12x" and "12
// " fail the eof check; "0" and "-3" fail the sign check.
std::int64_t ParseUid(const std::string& text) {
  std::int64_t uid = 0;
  std::istringstream in(text);
  if (!(in >> uid) || !in.eof() || uid <= 0) throw Failed{"not an order uid: " + text};
  return uid;
}

// Reads at most kMaxAnswerBytes, the same bound ParseAnswer applies, so a file too big to parse is
// refused here with a message.
std::string ReadAnswerFile(const std::string& name) {
  const auto bytes = platform::ReadFile(name, bridge::kMaxAnswerBytes);
  if (!bytes) {
    throw Failed{"cannot read " + name + " (missing, unreadable or over " +
                 std::to_string(bridge::kMaxAnswerBytes) + " bytes)"};
  }
  return *bytes;
}

// A failing schema statement is fatal unless its error mentions "already exists", which lets init
// run again on a database that is already prepared. Columns added to an older database are listed.
int Init(const AdminContext& context, Io io) {
  auto store = OpenStore(context, Missing::kCreate);
  const store::PrepareReport report = store::PrepareStore(*store);
  for (const store::ScriptFailure& failure : report.scriptFailures) {
    if (failure.error.find("already exists") == std::string::npos) {
      throw Failed{"schema: " + failure.error + " in: " + store::ForLog(failure.statement, 80)};
    }
  }
  for (const std::string& column : report.addedColumns) io.out << "added column " << column << "\n";
  io.out << "database ready: " << store->DatabaseFile().string() << "\n";
  return 0;
}

// Prints the integrity rows joined by "; " and a row count for each schema table. It fails only
// after printing, when integrity is not exactly "ok" or a table is missing, so the whole report is
// still shown.
int Check(const AdminContext& context, Io io) {
  auto store = OpenStore(context);
  std::string integrity;
  {
    store::Query check = store->Db().Prepare("PRAGMA integrity_check");
    while (check.Step()) integrity += (integrity.empty() ? "" : "; ") + check.Text(0);
  }
  io.out << "integrity: " << integrity << "\n";
  int missing = 0;
  for (const std::string& table : store::ScriptTables(store::SchemaScript())) {
    if (!store::TableExists(store->Db(), table)) {
      io.out << "missing table: " << table << "\n";
      ++missing;
      continue;
    }
    // The table name comes from the schema script and is quoted into the text, since SQLite cannot
    // bind a table name as a parameter.
    store::Query count = store->Db().Prepare("SELECT count(*) FROM \"" + table + "\"");
    count.Step();
    io.out << std::left << std::setw(14) << table << count.Int(0) << "\n";
  }
  if (integrity != "ok") throw Failed{"the database is damaged: " + integrity};
  if (missing > 0) throw Failed{std::to_string(missing) + " tables missing (run init)"};
  return 0;
}

// "--to FILE" copies the database there; no further words makes this hour's backup; any other
// shape returns 2.
int Backup(const std::vector<std::string>& args, const AdminContext& context, Io io) {
  auto store = OpenStore(context);
  if (args.size() == 3 && args[1] == "--to") {
    try {
      store::CopyDatabase(store->Db(), args[2]);
    } catch (const std::exception& e) {
      throw Failed{"backup to " + args[2] + " failed: " + e.what()};
    }
    io.out << "copied to " << args[2] << "\n";
    return 0;
  }
  if (args.size() != 1) return 2;
  const store::BackupOutcome outcome = store::BackupDatabase(*store, false);
  switch (outcome.kind) {
    case store::BackupOutcome::kMade:
      io.out << "backup made: " << outcome.file.string() << "\n";
      return 0;
    case store::BackupOutcome::kAlreadyThere:
      io.out << "this hour's backup exists already: " << outcome.file.string() << "\n";
      return 0;
    case store::BackupOutcome::kFailed:
      break;
  }
  // BackupDatabase has logged it.
  io.err << kProgram << "backup failed: " << outcome.error << "\n";
  return 1;
}

// Prepares the schema first so that a new database can take the catalogue. An import error is
// reported as nothing imported.
int Import(const AdminContext& context, Io io) {
  auto store = OpenStore(context, Missing::kCreate);
  store::PrepareStore(*store);
  catalogue::Catalogue source = OpenCatalogue(context);
  store::ImportCounts counts;
  try {
    counts = store::ImportCatalogue(store->Db(), source, context.clock());
  } catch (const store::DatabaseError& e) {
    throw Failed{std::string("import failed, nothing imported: ") + e.what()};
  }
  store->Log().Event("imported the catalogue: " + std::to_string(counts.dishes) + " dishes");
  io.out << "imported " << counts.dishes << " dishes, " << counts.categories << " categories, "
         << counts.tastes << " tastes, " << counts.areas << " areas, " << counts.tables
         << " tables\n";
  return 0;
}

// Lists every stored order with its line count, found by matching ORDERITEMS.ORDERID to the
// order's UID, as SaveOrderToDB stores it. TYPE 0 shows as dine-in and any other value as
// takeaway. Text fields pass through ForLog with a length cap.
int Orders(const AdminContext& context, Io io) {
  auto store = OpenStore(context);
  store::Query orders = store->Db().Prepare(
      "SELECT UID, ODATE, ORDERID, TYPE, DESKID, PEOPLES, TOTALPRICE, OPERATOR, "
      "(SELECT count(*) FROM ORDERITEMS I WHERE I.ORDERID = F.UID) FROM ORDERFORM F ORDER BY UID");
  io.out << "uid\ttime\torder\ttype\ttable\tguests\ttotal\toperator\tlines\n";
  int count = 0;
  while (orders.Step()) {
    io.out << orders.Int(0) << "\t" << orders.Text(1) << "\t" << store::ForLog(orders.Text(2), 40)
           << "\t" << (orders.Int(3) == 0 ? "堂食" : "外卖") << "\t"
           << store::ForLog(orders.Text(4), 20) << "\t" << orders.Int(5) << "\t"
           << bridge::MoneyText(orders.Real(6)) << "\t" << store::ForLog(orders.Text(7), 20) << "\t"
           << orders.Int(8) << "\n";
    ++count;
  }
  io.out << count << " orders\n";
  return 0;
}

// Opens the catalogue on each call, so the lines take current menu data and the table name. An
// unknown uid becomes a Failed.
bridge::TO2Order LoadOrder(LocalStore& store, const AdminContext& context, const std::string& uid) {
  catalogue::Catalogue catalogue = OpenCatalogue(context);
  bridge::TO2Order order;
  if (!order.LoadFromDB(store, ParseUid(uid), catalogue.MenuList(), catalogue.GetZuotList())) {
    throw Failed{"no stored order with uid " + uid};
  }
  return order;
}

// Options follow the uid in args[1]. An unknown option, or --printer as the last word, returns 2.
// Without a printer option the ticket goes to out, converted to UTF-8 unless --gbk asks for the
// GBK bytes. With --default-printer the printer name stays empty when passed to PrintRaw.
int Ticket(const std::vector<std::string>& args, const AdminContext& context, Io io) {
  std::string printer;
  bool toPrinter = false, gbk = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--printer" && i + 1 < args.size()) {
      toPrinter = true;
      printer = args[++i];
    } else if (args[i] == "--default-printer") {
      toPrinter = true;
    } else if (args[i] == "--gbk") {
      gbk = true;
    } else if (args[i] != "--stdout") {
      return 2;
    }
  }
  auto store = OpenStore(context);
  const bridge::TO2Order order = LoadOrder(*store, context, args[1]);
  // The ticket's time is the log clock's present time, not the order's stored time.
  const std::string ticket = order.PrePrintText("", store->Log().Now());
  if (!toPrinter) {
    io.out << (gbk ? ticket : text::GbkToUtf8(ticket));
    return 0;
  }
  try {
    store::PrintRaw(ticket, printer);
  } catch (const store::PrintError& e) {
    throw Failed{"print ticket of order " + store::ForLog(order.FOrderID) + ": " + e.what()};
  }
  store->Log().Event("printed the ticket of order " + store::ForLog(order.FOrderID));
  io.out << "sent to " << (printer.empty() ? store::DefaultPrinter() : printer) << "\n";
  return 0;
}

// Prints the KT lines and then the DC lines, each converted from GBK to UTF-8 for the terminal.
int Command(const std::vector<std::string>& args, const AdminContext& context, Io io) {
  auto store = OpenStore(context);
  const bridge::TO2Order order = LoadOrder(*store, context, args[1]);
  std::vector<std::string> lines = order.PreKTLines();
  std::vector<std::string> dc;
  order.PreDCText(dc);
  lines.insert(lines.end(), dc.begin(), dc.end());
  for (const std::string& line : lines) io.out << text::GbkToUtf8(line) << "\n";
  return 0;
}

// The file is read before the store is opened, so an unreadable file leaves no new database
// behind. Dish codes missing from the menu are warned about even when storing fails.
int StoreOrder(const std::string& file, const AdminContext& context, Io io) {
  const std::string answer = ReadAnswerFile(file);
  auto store = OpenStore(context, Missing::kCreate);
  store::PrepareStore(*store);
  catalogue::Catalogue catalogue = OpenCatalogue(context);
  bridge::TO2Order order;
  const bridge::OrderIntake taken =
      bridge::TakeOrder(answer, order, *store, catalogue.MenuList(), catalogue.GetZuotList());
  for (const std::string& code : order.UnknownDishes) {
    io.err << "warning: dish code \"" << store::ForLog(code, 40) << "\" is not on the menu\n";
  }
  if (!taken.stored) {
    io.err << kProgram << taken.stored.Reason() << "\n";
    return 1;
  }
  io.out << "stored order " << store::ForLog(order.FOrderID) << " as uid " << order.Uid << " ("
         << order.SellItems.Count() << " lines, total " << order.FTotal.ToString() << ")\n";
  return 0;
}

// Reads the file before touching the store; the count printed is the list's size after
// TakePayments.
int StorePayments(const std::string& file, const AdminContext& context, Io io) {
  const std::string answer = ReadAnswerFile(file);
  auto store = OpenStore(context, Missing::kCreate);
  store::PrepareStore(*store);
  bridge::TO2PayList payments;
  const platform::Loaded<> stored = bridge::TakePayments(answer, payments, *store);
  if (!stored) {
    io.err << kProgram << stored.Reason() << "\n";
    return 1;
  }
  io.out << "stored " << payments.Count() << " payments\n";
  return 0;
}

int Printers(Io io) {
  const std::vector<std::string> printers = store::InstalledPrinters();
  for (const std::string& name : printers) io.out << name << "\n";
  if (printers.empty()) io.out << "no printers\n";
  return 0;
}

// Prints the log's path first, so it is shown even when opening the log then fails.
int ShowLogCommand(const AdminContext& context, Io io) {
  const store::ShopLog log(context.folder, context.clock);
  io.out << log.CurrentFile().string() << "\n";
  if (!store::ShowLog(log)) throw Failed{"cannot open " + log.CurrentFile().string()};
  return 0;
}

// The names UsageProblem accepts as this store's own commands; Dispatch still checks each one's
// word count.
constexpr const char* kCommands[] = {"init",           "check",    "backup",  "import-catalogue",
                                     "orders",         "ticket",   "command", "store-order",
                                     "store-payments", "printers", "show-log"};

// What is wrong with a command line Dispatch refused, or with its options; empty when nothing.
std::string UsageProblem(const std::vector<std::string>& args) {
  if (args.empty()) return "no command given";
  // The administration windows' commands check their own options.
  if (IsMenuCommand(args[0]) || IsTableCommand(args[0]) || IsDishCommand(args[0])) return {};
  // Scans every word for options. The word after --to or --printer is skipped, so a file or
  // printer name starting with "--" is not taken as an option. Example: "backup --to --x" passes,
  // while "orders --all" is refused.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--to" || arg == "--printer") {
      ++i;  // its value may begin with "--"
      continue;
    }
    if (arg.starts_with("--") && arg != "--default-printer" && arg != "--gbk" &&
        arg != "--stdout") {
      return "unknown option " + arg;
    }
  }
  for (const char* command : kCommands) {
    if (args[0] == command) return {};
  }
  return "unknown command " + args[0];
}

// A known name with the wrong word count falls through to 2, which RunAdminCommand turns into the
// usage text. Dish commands are tried last and check their own arguments.
int Dispatch(const std::vector<std::string>& args, const AdminContext& context, Io io) {
  const std::string& command = args[0];
  const std::size_t n = args.size();
  if (command == "init" && n == 1) return Init(context, io);
  if (command == "check" && n == 1) return Check(context, io);
  if (command == "backup") return Backup(args, context, io);
  if (command == "import-catalogue" && n == 1) return Import(context, io);
  if (command == "orders" && n == 1) return Orders(context, io);
  if (command == "ticket" && n >= 2) return Ticket(args, context, io);
  if (command == "command" && n == 2) return Command(args, context, io);
  if (command == "store-order" && n == 2) return StoreOrder(args[1], context, io);
  if (command == "store-payments" && n == 2) return StorePayments(args[1], context, io);
  if (command == "printers" && n == 1) return Printers(io);
  if (command == "show-log" && n == 1) return ShowLogCommand(context, io);
  if (IsDishCommand(command)) return RunDishCommand(args, context, io.out, io.err);
  return 2;
}

}  // namespace

std::string AdminUsage() {
  return "usage: shoplink-admin [--home DIR] COMMAND\n"
         "  init                      create the database, or add what an older one lacks\n"
         "  check                     check the database: integrity, tables, row counts\n"
         "  backup                    make this hour's backup in dbbackup/ now\n"
         "  backup --to FILE          copy the database into FILE\n"
         "  import-catalogue          copy the dishes, categories, tastes, areas and tables of\n"
         "                            txt/ into the database\n"
         "  orders                    list the stored orders\n"
         "  ticket UID [--stdout] [--gbk]\n"
         "                            show an order's kitchen ticket (--gbk: the printer's bytes)\n"
         "  ticket UID --printer NAME | --default-printer\n"
         "                            print it as a raw job on a CUPS printer\n"
         "  command UID               show the front desk's KT and DC lines of an order\n"
         "  store-order FILE          store a do_get_order answer (JSON)\n"
         "  store-payments FILE       store a cash_get_request answer (JSON)\n"
         "  printers                  list the CUPS printers, the default first\n"
         "  show-log                  open this month's log\n" +
         MenuUsage() + TableUsage() + DishUsage() + OrderUsage();
}

// Order commands are handed over first, before UsageProblem and outside the try block below.
// Exceptions other than Failed are logged and printed with the command's name in front.
int RunAdminCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err) {
  if (!args.empty() && IsOrderCommand(args[0])) return RunOrderCommand(args, context, out, err);
  if (const std::string problem = UsageProblem(args); !problem.empty()) {
    err << kProgram << problem << "\n" << AdminUsage();
    return 2;
  }
  try {
    // The administration windows' commands first; then the store's own.
    std::optional<int> windows = RunMenuCommand(args, context, out, err);
    if (!windows) windows = RunTableCommand(args, context, out, err);
    const int code = windows ? *windows : Dispatch(args, context, Io{out, err});
    // A 2 from the windows' runners also gets the usage text.
    if (code == 2) err << kProgram << "wrong arguments for " << args[0] << "\n" << AdminUsage();
    return code;
  } catch (const Failed& failure) {
    // A fresh ShopLog is opened here, because the store a handler opened has already been
    // destroyed by the time the exception arrives.
    store::ShopLog(context.folder, context.clock).Event(args[0] + ": " + failure.message);
    err << kProgram << failure.message << "\n";
  } catch (const std::exception& e) {
    store::ShopLog(context.folder, context.clock).Event(args[0] + ": " + e.what());
    err << kProgram << args[0] << ": " << e.what() << "\n";
  }
  return 1;
}

}  // namespace orvanta::shoplink::cli
