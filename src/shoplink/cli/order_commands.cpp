/*
 * Handles the order commands: pending and review talk to the platform through an OrderDesk, while
 * search, show and print read orders already stored in the local database. Parse splits the words
 * after the command into options, flags and positionals. Allow checks them against what each
 * command takes, and DispatchOrderCommand then calls one handler. Handlers report problems by
 * throwing UsageError (exit 2, the message plus the full usage) or OrderFailure (exit 1, the
 * message logged). RunOrderCommand turns both, and any other std::exception, into an exit code.
 */
#include "shoplink/cli/order_commands.h"

#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "catalogue/catalogue.h"
#include "shoplink/client/twx_client.h"
#include "shoplink/service/order_desk.h"
#include "shoplink/service/screen_text.h"
#include "shoplink/service/sold_out.h"
#include "shoplink/service/stored_orders.h"
#include "shoplink/settings/bridge_settings.h"
#include "shoplink/store/local_store.h"
#include "shoplink/store/raw_printer.h"
#include "shoplink/ui/order_detail_presenter.h"
#include "text/codec.h"

namespace orvanta::shoplink::cli {
namespace {

constexpr char kErrorPrefix[] = "shoplink-admin: ";

// A failure reported on the error stream and in the shop log, with exit 1.
struct OrderFailure {
  std::string message;
};

// Bad usage, reported with exit 2 and the admin usage text.
struct UsageError {
  std::string message;
};

// The command's words after its name: options with their values, flags, positionals.
struct Words {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
};

// Starts at index 1, past the command name. A repeated valued option keeps its last value, and a
// repeated flag counts once. Any other word starting with "--" is a usage error.
Words Parse(const std::vector<std::string>& args) {
  static const std::set<std::string> kValued = {"--phone", "--date", "--table", "--op",
                                                "--printer"};
  static const std::set<std::string> kFlags = {"--accept", "--refuse"};
  Words words;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (kValued.contains(arg)) {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      words.values[arg] = args[++i];
    } else if (kFlags.contains(arg)) {
      words.flags.insert(arg);
    } else if (arg.starts_with("--")) {
      throw UsageError{"unknown option " + arg};
    } else {
      words.positional.push_back(arg);
    }
  }
  return words;
}

// The positional count must match exactly, and every option or flag given must be in the allowed
// set. Allowing an option does not make it required.
void Allow(const Words& words, std::size_t positionals, std::set<std::string> options) {
  if (words.positional.size() != positionals) throw UsageError{"wrong arguments"};
  for (const auto& [name, value] : words.values) {
    if (!options.contains(name)) throw UsageError{name + " does not go with this command"};
  }
  for (const std::string& flag : words.flags) {
    if (!options.contains(flag)) throw UsageError{flag + " does not go with this command"};
  }
}

// An absent option reads as the empty string, so this cannot tell an absent option from an empty
// value. Review therefore checks contains("--op") first.
std::string Value(const Words& words, const std::string& name) {
  auto found = words.values.find(name);
  return found == words.values.end() ? std::string() : found->second;
}

// The store of the program folder; a folder without one is refused (nothing is created).
std::unique_ptr<store::LocalStore> OpenOrderStore(const AdminContext& context) {
  const std::filesystem::path file = context.folder / store::kDatabaseFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    throw OrderFailure{"no database " + file.string() + " (\"shoplink-admin init\" creates it)"};
  }
  // A DatabaseError while opening is rethrown as an OrderFailure that names the file.
  try {
    return std::make_unique<store::LocalStore>(context.folder, context.clock);
  } catch (const store::DatabaseError& e) {
    throw OrderFailure{"cannot open the database " + file.string() + ": " + e.what()};
  }
}

// The whole text must parse as a positive integer. "42" gives 42, but "42x" uses only 2 of its 3
// characters, and "0" and "-5" are not positive, so those three are refused. An exception from
// stoll counts as no characters used.
std::int64_t Uid(const std::string& text) {
  std::size_t used = 0;
  long long uid = 0;
  try {
    uid = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || uid <= 0) throw OrderFailure{"not an order uid: " + text};
  return uid;
}

// The platform as the bridge settings name it, the store, the menu: what the order desk needs.
class Platform {
 public:
  // Members are initialised in declaration order: the store, then the catalogue, then the client,
  // which logs to the store, and finally the desk over the other three. store_ must therefore stay
  // declared above client_ and desk_. The account check runs only after all four are built, so a
  // missing database is reported before a missing store account.
  explicit Platform(const AdminContext& context)
      : store_(OpenOrderStore(context)),
        catalogue_(context.folder, catalogue::Variant::Shoplink, 0),
        client_(store_->Log(), context.clock),
        desk_(client_, *store_, catalogue_.MenuList(), catalogue_.GetZuotList()) {
    const settings::BridgeSettings settings = settings::LoadBridgeSettings(context.folder);
    if (settings.storeId.empty() || settings.appKey.empty())
      throw OrderFailure{"请先设置门店账号！"};
    client_.SetAccess(client::AccessOf(settings));
    // The platform's refusal text reaches the error stream through the failure, and the log.
    client_.SetShowMessage(
        [this](const std::string& text) { store_->Log().Event(store::ForLog(text)); });
  }
  service::OrderDesk& Desk() { return desk_; }

 private:
  std::unique_ptr<store::LocalStore> store_;
  catalogue::Catalogue catalogue_;
  client::TWXClient client_;
  service::OrderDesk desk_;
};

int Pending(const AdminContext& context, std::ostream& out) {
  Platform online(context);
  // A fetch error and a missing list are both failures. leftOut is reported on its own line when
  // positive.
  const service::NewOrdersFetch fetch = online.Desk().FetchNewOrders();
  if (!fetch.error.empty()) throw OrderFailure{fetch.error};
  if (!fetch.list) throw OrderFailure{"the platform's answer holds no list of new orders"};
  out << "id\tcustomer\tphone\ttype\taddress\ttime\tpscount\tmemo\n";
  for (const service::NewOrderRow& row : fetch.list->rows) {
    out << row.id << "\t" << row.customer << "\t" << row.phone << "\t" << row.type << "\t"
        << row.address << "\t" << row.time << "\t" << row.guests << "\t" << row.memo << "\n";
  }
  out << fetch.list->rows.size() << " new orders\n";
  if (fetch.list->leftOut > 0) out << fetch.list->leftOut << " more left out\n";
  return 0;
}

int Review(const Words& words, const AdminContext& context, std::ostream& out) {
  // Exactly one of --accept and --refuse is allowed: both or neither makes accept equal the refuse
  // check, which is a usage error. --table is also checked before the platform is contacted.
  const bool accept = words.flags.contains("--accept");
  if (accept == words.flags.contains("--refuse")) {
    throw UsageError{"review takes --accept or --refuse"};
  }
  if (!accept && words.values.contains("--table")) throw UsageError{"--table goes with --accept"};
  Platform online(context);
  const std::string& id = words.positional[0];
  platform::Loaded<bridge::TO2Order> fetched = online.Desk().FetchOrder(id);
  if (!fetched) throw OrderFailure{fetched.Reason()};
  bridge::TO2Order& order = fetched.Value();

  // Tables are loaded from the program folder's catalogue and refreshed before the presenter gets
  // them. A --table id that ChooseTableById does not find is refused.
  catalogue::TZuotList tables(
      catalogue::CatalogueSource{context.folder, catalogue::Variant::Shoplink});
  tables.refresh();
  ui::OrderDetailPresenter review(order, tables, service::SoldOutDishes(context.folder));
  const std::string table = Value(words, "--table");
  if (!table.empty() && !review.ChooseTableById(table)) {
    throw OrderFailure{"no table with id " + service::ScreenText(table, 40)};
  }
  // A given --op overrides the presenter's initial operator, even when its value is empty.
  const std::string op =
      words.values.contains("--op") ? Value(words, "--op") : review.InitialOperator();
  if (accept) {
    // Only kSoldOut and kNeedTable stop an accept. The sold-out refusal lists the dish of each
    // flagged line, joined by ", ".
    switch (review.Approve(op)) {
      case ui::Decision::kSoldOut: {
        std::string dishes;
        for (const ui::ReviewLine& line : review.Lines()) {
          if (line.soldOut) dishes += (dishes.empty() ? "" : ", ") + line.dish;
        }
        throw OrderFailure{std::string(ui::kSoldOutRefusal) + ": " + dishes};
      }
      case ui::Decision::kNeedTable:
        throw OrderFailure{ui::kChooseTable};
      default:
        break;
    }
  } else {
    review.Refuse(op);
  }
  // The confirmation sends the order's operator and table fields as they stand after Approve or
  // Refuse. A failed confirmation is reported with the desk's reason.
  const platform::Loaded<> confirmed = online.Desk().ConfirmNewOrder(
      id, accept ? service::kAccepted : service::kRefused, order.Fwaiterid, order.FtableId);
  if (!confirmed) throw OrderFailure{confirmed.Reason()};
  out << (accept ? "accepted" : "refused") << " order " << service::ScreenText(order.FOrderID);
  if (accept) out << " (table " << service::ScreenText(order.FtableId) << ")";
  out << ", operator " << service::ScreenText(order.Fwaiterid) << "\n";
  return 0;
}

int Search(const Words& words, const AdminContext& context, std::ostream& out) {
  // An empty --date or --phone leaves that part of the search open. A non-empty date must pass
  // IsDateText.
  const service::OrderSearch search{Value(words, "--date"), Value(words, "--phone")};
  if (!search.date.empty() && !service::IsDateText(search.date)) {
    throw UsageError{"--date takes a day as YYYY-MM-DD, not " +
                     service::ScreenText(search.date, 40)};
  }
  auto store = OpenOrderStore(context);
  const std::vector<service::StoredOrderRow> rows =
      service::StoredOrders(store->Db()).Search(search);
  out << "uid\torder\ttime\tcustomer\tphone\ttype\ttable\tguests\ttotal\n";
  for (const service::StoredOrderRow& row : rows) {
    out << row.uid << "\t" << row.orderId << "\t" << row.orderTime << "\t" << row.customer << "\t"
        << row.phone << "\t" << row.type << "\t" << row.table << "\t" << row.guests << "\t"
        << row.total << "\n";
  }
  out << rows.size() << " orders";
  // A result that reaches kMaxListedOrders rows is treated as cut off, so the note asks for a
  // narrower search.
  if (rows.size() >= static_cast<std::size_t>(service::kMaxListedOrders)) {
    out << " (the newest " << service::kMaxListedOrders << "; narrow the search)";
  }
  out << "\n";
  return 0;
}

int Show(const Words& words, const AdminContext& context, std::ostream& out) {
  const std::int64_t uid = Uid(words.positional[0]);
  auto store = OpenOrderStore(context);
  service::StoredOrders orders(store->Db());
  {
    // The query sits in its own block, so the statement is destroyed before the memo, lines and
    // contacts are read.
    store::Query row = store->Db().Prepare(
        "SELECT ORDERID,ODATE,CUSTOMER,TEL,DESKID,PEOPLES,TOTALPRICE FROM ORDERFORM WHERE "
        "UID=@UID");
    row.Bind("@UID", uid);
    // A uid with no row is a failure. Columns 5 and 6 are read as the guest count and the total.
    if (!row.Step()) throw OrderFailure{"no stored order with uid " + words.positional[0]};
    out << "订单号: " << service::ScreenText(row.Text(0)) << "\n"
        << "订单日期: " << service::ScreenText(row.Text(1)) << "\n"
        << "客人: " << service::ScreenText(row.Text(2))
        << "  电话: " << service::ScreenText(row.Text(3)) << "\n"
        << "台号: " << service::ScreenText(row.Text(4)) << "  人数: " << row.Int(5)
        << "  总价: " << bridge::MoneyText(row.Real(6)) << "\n";
  }
  out << "备注: " << service::ScreenText(orders.Memo(uid), 1000) << "\n";
  out << "行号\t编码\t品名\t数量\t单价\t单位\t其他要求\n";
  for (const service::OrderLineRow& line : orders.Lines(uid)) {
    out << line.number << "\t" << line.code << "\t" << line.name << "\t" << line.quantity << "\t"
        << line.price << "\t" << line.unit << "\t" << line.requirement << "\n";
  }
  for (const std::string& contact : orders.Contacts(uid)) out << contact << "\n";
  return 0;
}

int Print(const Words& words, const AdminContext& context, std::ostream& out) {
  const std::int64_t uid = Uid(words.positional[0]);
  auto store = OpenOrderStore(context);
  // An explicit --printer wins; otherwise the bridge settings' default printer is used. When both
  // are empty, the empty name is passed on and the output names DefaultPrinter().
  const std::string printer = words.values.contains("--printer")
                                  ? Value(words, "--printer")
                                  : settings::LoadBridgeSettings(context.folder).defaultPrinter;
  catalogue::Catalogue catalogue(context.folder, catalogue::Variant::Shoplink, 0);
  catalogue::TZuotList tables(
      catalogue::CatalogueSource{context.folder, catalogue::Variant::Shoplink});
  tables.refresh();
  bridge::TO2Order order;
  // LoadFromDB is given the menu and the refreshed table list. A false result is reported as no
  // stored order with that uid.
  if (!order.LoadFromDB(*store, uid, catalogue.MenuList(), tables)) {
    throw OrderFailure{"no stored order with uid " + words.positional[0]};
  }
  try {
    // The ticket text is built with the store log's current time. A PrintError becomes an
    // OrderFailure, so the log entry below is written only after a send that did not throw.
    store::PrintRaw(order.PrePrintText("", store->Log().Now()), printer);
  } catch (const store::PrintError& e) {
    throw OrderFailure{e.what()};
  }
  store->Log().Event("printed the ticket of order " + store::ForLog(order.FOrderID));
  out << "sent to " << (printer.empty() ? store::DefaultPrinter() : printer) << "\n";
  return 0;
}

int DispatchOrderCommand(const std::vector<std::string>& args, const AdminContext& context,
                         std::ostream& out) {
  // Parse runs before any command check, so an unknown option fails every command.
  const Words words = Parse(args);
  const std::string& command = args[0];
  if (command == "pending") {
    Allow(words, 0, {});
    return Pending(context, out);
  }
  if (command == "review") {
    Allow(words, 1, {"--accept", "--refuse", "--table", "--op"});
    return Review(words, context, out);
  }
  if (command == "search") {
    Allow(words, 0, {"--phone", "--date"});
    return Search(words, context, out);
  }
  if (command == "show") {
    Allow(words, 1, {});
    return Show(words, context, out);
  }
  // Any name not matched above is run as print, the fifth name IsOrderCommand accepts.
  Allow(words, 1, {"--printer"});
  return Print(words, context, out);
}

}  // namespace

bool IsOrderCommand(std::string_view command) {
  return command == "pending" || command == "review" || command == "search" || command == "show" ||
         command == "print";
}

std::string OrderUsage() {
  return "  pending                   list the platform's new orders waiting for a decision\n"
         "  review ID --accept [--table ID] [--op NAME]\n"
         "  review ID --refuse [--op NAME]\n"
         "                            accept or refuse a new order (a sold-out dish cannot be\n"
         "                            accepted, a dine-in order needs a table)\n"
         "  search [--phone TEXT] [--date YYYY-MM-DD]\n"
         "                            search the stored orders (the newest first)\n"
         "  show UID                  a stored order with its lines and contacts\n"
         "  print UID [--printer NAME]\n"
         "                            print its kitchen ticket (DefaultPrinter when no printer)\n";
}

int RunOrderCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err) {
  // Collects the message of an OrderFailure or of any other std::exception. Both end in one log
  // line written through ShopLog, which is built from the folder and clock alone, and then exit 1.
  std::string failure;
  try {
    return DispatchOrderCommand(args, context, out);
  } catch (const UsageError& usage) {
    // Usage errors are not logged. They print the message and then the whole admin usage.
    err << kErrorPrefix << args[0] << ": " << usage.message << "\n" << AdminUsage();
    return 2;
  } catch (const OrderFailure& e) {
    failure = e.message;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  store::ShopLog(context.folder, context.clock).Event(args[0] + ": " + store::ForLog(failure));
  err << kErrorPrefix << failure << "\n";
  return 1;
}

}  // namespace orvanta::shoplink::cli
