/*
 * Scripts the dish dialog from the command line. RunDishCommand picks add, rename, remove or the
 * dishes listing, and each handler checks its argument count before it opens the store in the
 * program folder. Add and rename fill a ui::DishFields and hand it to DishDialogPresenter::Save. A
 * false Save is thrown as DishRefused carrying the dialog's text, and so is any refusal found
 * before saving. RunDishCommand catches it, logs it through ShopLog and writes it to the error
 * stream with exit 1, while bad usage returns 2 and writes nothing.
 */
#include "shoplink/cli/dish_commands.h"

#include <memory>
#include <optional>
#include <ostream>

#include "shoplink/menu/categories.h"
#include "shoplink/menu/dishes.h"
#include "shoplink/store/local_store.h"
#include "shoplink/ui/dish_dialog_presenter.h"
#include "shoplink/ui/dish_window_presenter.h"

namespace orvanta::shoplink::cli {
namespace {

// Put before every refusal text written to the error stream.
constexpr char kRefusalPrefix[] = "shoplink-admin: ";

// A refusal: the window's own text.
struct DishRefused {
  std::string text;
};

// The dialog's messages, kept for the error stream.
struct DialogMessages : ui::DishDialogView {
  // Each message the dialog shows is kept in order: SaveOrRefuse reports the last one, and
  // DishRename prints them all after a save.
  void Inform(const std::string& text) override { messages.push_back(text); }
  // Without a window, focus requests have no meaning and are ignored.
  void FocusCode() override {}
  std::vector<std::string> messages;
};

// Refuses before constructing LocalStore when the database file is absent. The error_code overload
// of exists returns false on a filesystem error, so an unreadable path is reported the same way as
// a missing one.
std::unique_ptr<store::LocalStore> OpenDishStore(const AdminContext& context) {
  const std::filesystem::path file = context.folder / store::kDatabaseFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    throw DishRefused{"no database " + file.string() + " (\"shoplink-admin init\" creates it)"};
  }
  return std::make_unique<store::LocalStore>(context.folder, context.clock);
}

std::filesystem::path DishPictureFolder(const AdminContext& context) {
  return context.folder / ui::kPictureFolderName;
}

// "NAME:VALUE" at the last ':' (a name may hold one); without one the value is empty.
std::pair<std::string, std::string> SplitNameValue(const std::string& text) {
  // Splitting at the last colon: "Large:12.5" gives {"Large","12.5"}, "a:b:3" gives {"a:b","3"},
  // and "Spicy" gives {"Spicy",""}.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return {text, ""};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

// A false Save becomes a refusal carrying the dialog's last message, or "not saved" when the
// dialog said nothing.
void SaveOrRefuse(ui::DishDialogPresenter& dialog, const DialogMessages& messages,
                  const ui::DishFields& fields, const std::vector<ui::UnitRow>& units,
                  const std::vector<ui::TasteRow>& tastes) {
  if (!dialog.Save(fields, units, tastes)) {
    throw DishRefused{messages.messages.empty() ? std::string("not saved")
                                                : messages.messages.back()};
  }
}

// args[0] and args[1] are "dish add". args[2] to args[5] are copied as text into the code, name,
// unit and price fields.
int DishAdd(const std::vector<std::string>& args, const AdminContext& context, std::ostream& out) {
  // dish add ID NAME UNIT PRICE --category ID [--qcode Q] [--taste NAME[:ADDON]]...
  //          [--unit NAME:PRICE]...
  if (args.size() < 6) return 2;
  ui::DishFields fields;
  fields.code = args[2];
  fields.name = args[3];
  fields.unit = args[4];
  fields.price = args[5];
  std::optional<std::string> category, quickCode;
  std::vector<ui::UnitRow> units;
  std::vector<ui::TasteRow> tastes;
  // From index 6, every option takes the next word as its value. An option without a value, or an
  // unknown option, is bad usage and returns 2.
  for (std::size_t i = 6; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return 2;
    const std::string& option = args[i];
    const std::string& value = args[++i];
    if (option == "--category") {
      category = value;
    } else if (option == "--qcode") {
      quickCode = value;
    } else if (option == "--taste") {
      auto [name, addon] = SplitNameValue(value);
      // Each --taste adds one row holding the name and the add-on, with its first and last fields
      // left empty.
      tastes.push_back({"", name, addon, ""});
    } else if (option == "--unit") {
      auto [name, price] = SplitNameValue(value);
      // A --unit without a price is refused with exit 1 rather than treated as bad usage.
      if (price.empty()) throw DishRefused{"--unit wants NAME:PRICE: " + value};
      units.push_back({name, price});
    } else {
      return 2;
    }
  }
  // --category is required. --qcode defaults to the quick code the dialog derives from the name.
  if (!category) return 2;
  fields.quickCode = quickCode.value_or(ui::DishDialogPresenter::QuickCodeOf(fields.name));

  auto store = OpenDishStore(context);
  bool known = false;
  // Scans every category, with no early exit, for an exact id match.
  for (const menu::Category& c : menu::AllCategories(store->Db())) known |= c.id == *category;
  if (!known) throw DishRefused{"no category " + *category};
  // As in the window: dishes go into a category without sub-categories.
  if (menu::SubCategoriesOf(store->Db(), *category) > 0) throw DishRefused{ui::kChooseSubCategory};

  // The new dish starts with only its category set. The presenter gets false here, whereas
  // DishRename passes true together with a loaded dish.
  catalogue::TProduct dish;
  dish.SetText(catalogue::DishText::Category, *category);
  ui::DishDialogPresenter dialog(*store, dish, false, DishPictureFolder(context));
  DialogMessages messages;
  dialog.Attach(&messages);
  SaveOrRefuse(dialog, messages, fields, units, tastes);
  // The log line and the output read the dish back from the dialog after Save.
  store->Log().Event("dish added: " + store::ForLog(dialog.Dish().PID(), 20));
  out << "added dish " << dialog.Dish().PID() << " " << dialog.Dish().Name1() << " (quick code "
      << dialog.Dish().QCode() << ", tastes " << dialog.Dish().ZuofID() << ")\n";
  return 0;
}

int DishRename(const std::vector<std::string>& args, const AdminContext& context,
               std::ostream& out) {
  // Takes exactly four words: dish rename OLDID NEWID.
  if (args.size() != 4) return 2;
  auto store = OpenDishStore(context);
  auto dish = menu::LoadDish(store->Db(), args[2]);
  if (!dish) throw DishRefused{"no dish " + args[2]};
  ui::DishDialogPresenter dialog(*store, *dish, true, DishPictureFolder(context));
  DialogMessages messages;
  dialog.Attach(&messages);
  // Starts from the dialog's current fields, units and tastes and changes only the code, so
  // everything else goes to Save as it was loaded.
  ui::DishFields fields = dialog.Fields();
  fields.code = args[3];
  SaveOrRefuse(dialog, messages, fields, dialog.Units(), dialog.Tastes());
  // A picture set that could not follow is reported, the dish is saved.
  for (const std::string& message : messages.messages) out << message << "\n";
  store->Log().Event("dish renamed: " + store::ForLog(args[2], 20) + " -> " +
                     store::ForLog(args[3], 20));
  out << "dish " << args[2] << " is now " << dialog.Dish().PID() << "\n";
  return 0;
}

int DishRemove(const std::vector<std::string>& args, const AdminContext& context,
               std::ostream& out) {
  if (args.size() != 3) return 2;
  auto store = OpenDishStore(context);
  // A missing code is refused with exit 1 before DeleteDish runs.
  if (!menu::DishExists(store->Db(), args[2])) throw DishRefused{"no dish " + args[2]};
  menu::DeleteDish(store->Db(), args[2]);
  store->Log().Event("dish removed: " + store::ForLog(args[2], 20));
  out << "removed dish " << args[2] << " (its pictures, extra units and surcharges stay)\n";
  return 0;
}

// Accepts "dishes" alone or "dishes --category ID"; any other shape is bad usage.
int DishList(const std::vector<std::string>& args, const AdminContext& context, std::ostream& out) {
  std::optional<std::string> category;
  if (args.size() == 3 && args[1] == "--category") {
    category = args[2];
  } else if (args.size() != 1) {
    return 2;
  }
  auto store = OpenDishStore(context);
  out << "code\tname\tunit\tprice\tquick code\tcategory\tflags\n";
  int count = 0;
  // The filter is an exact match on the category id, applied to every row AllDishRows returns. The
  // final count covers only the rows printed.
  for (const menu::ListedDish& dish : menu::AllDishRows(store->Db())) {
    if (category && dish.categoryId != *category) continue;
    const menu::DishRow& row = dish.row;
    std::string flags;
    // Each set flag adds its label followed by a space, so flags stays empty when no flag is set.
    if (row.variablePrice) flags += "时价 ";
    if (row.freeName) flags += "临时菜 ";
    if (row.recommended) flags += "推荐 ";
    if (row.online) flags += "堂食 ";
    if (row.takeout) flags += "外卖 ";
    out << store::ForLog(row.id, 20) << "\t" << store::ForLog(row.name, 60) << "\t"
        << store::ForLog(row.unit, 20) << "\t" << row.price.ToString() << "\t"
        << store::ForLog(row.quickCode, 30) << "\t" << store::ForLog(dish.categoryId, 20) << "\t"
        << flags << "\n";
    ++count;
  }
  out << count << " dishes\n";
  return 0;
}

}  // namespace

bool IsDishCommand(std::string_view command) { return command == "dish" || command == "dishes"; }

std::string DishUsage() {
  return "  dish add ID NAME UNIT PRICE --category ID [--qcode Q] [--taste NAME[:ADDON]]...\n"
         "           [--unit NAME:PRICE]...\n"
         "                            add a dish as the dish dialog saves it\n"
         "  dish rename OLDID NEWID   change a dish's code: extra units, surcharges and the\n"
         "                            picture set follow\n"
         "  dish remove ID            remove a dish (pictures, units and surcharges stay)\n"
         "  dishes [--category ID]    list the dishes\n";
}

int RunDishCommand(const std::vector<std::string>& args, const AdminContext& context,
                   std::ostream& out, std::ostream& err) {
  try {
    // "dishes" is checked first because the listing has no sub-command word. "dish" needs one of
    // add, rename or remove after it.
    if (args[0] == "dishes") return DishList(args, context, out);
    if (args.size() < 2) return 2;
    if (args[1] == "add") return DishAdd(args, context, out);
    if (args[1] == "rename") return DishRename(args, context, out);
    if (args[1] == "remove") return DishRemove(args, context, out);
    return 2;
  } catch (const DishRefused& refused) {
    store::ShopLog(context.folder, context.clock)
        .Event(args[0] + " " + (args.size() > 1 ? args[1] : "") + ": " +
               store::ForLog(refused.text));
    err << kRefusalPrefix << refused.text << "\n";
    return 1;
  }
}

}  // namespace orvanta::shoplink::cli
