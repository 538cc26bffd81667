/*
 * Implements waiterhub-admin's commands by driving the same presenters the windows use.
 * RunAdminCommand dispatches on the first argument to one handler per command. Handlers check
 * their argument count with Need and report problems by throwing Failed or Usage, which
 * RunAdminCommand turns into an exit status and a message on the error stream. Text typed on the
 * command line is UTF-8 and is converted to GBK wherever it is compared with the menu's product
 * IDs. Picture import is the only step that runs on several threads.
 */
#include "waiterhub/cli/admin_commands.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <ostream>
#include <thread>

#include "catalogue/category.h"
#include "catalogue/menu_list.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "text/codec.h"
#include "text/gbk_width.h"
#include "waiterhub/padmenu/pad_menu_files.h"
#include "waiterhub/registry/mobile_mgr.h"
#include "waiterhub/settings/gateway_settings.h"
#include "waiterhub/ui/pad_menu_presenter.h"
#include "waiterhub/ui/picture_tab_presenter.h"
#include "waiterhub/ui/settings_presenter.h"
#include "waiterhub/ui/suggestion_presenter.h"

namespace orvanta::waiterhub::cli {
namespace {

constexpr char kProgram[] = "waiterhub-admin: ";

// A failure of the command: its message goes to the error stream, the exit status is 1.
struct Failed {
  std::string message;
};
// A bad command line: its message and the usage text go to the error stream, and the exit status
// is 2.
struct Usage {
  std::string message;
};

// The menu data holds GBK text, while the command line and the output are UTF-8.
std::string Gbk(std::string_view utf8) { return text::Utf8ToGbk(utf8); }
std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(gbk); }

// Throws Failed when the folder is not a directory. A filesystem error while checking counts as
// not a directory.
void RequireFolder(const AdminContext& context) {
  std::error_code ec;
  if (!std::filesystem::is_directory(context.folder, ec)) {
    throw Failed{"no program folder " + context.folder.string()};
  }
}

// The menu of the dish file, as the designer shows it.
std::unique_ptr<catalogue::TMenuList> LoadMenu(const AdminContext& context) {
  RequireFolder(context);
  try {
    // Any std::exception thrown while reading the dish file becomes a Failed carrying its text.
    return std::make_unique<catalogue::TMenuList>(
        catalogue::CatalogueSource{context.folder, catalogue::Variant::Waiterhub}, "", "",
        catalogue::DateTime{0});
  } catch (const std::exception& e) {
    throw Failed{std::string("cannot read the menu: ") + e.what()};
  }
}

// A linear search by PID that returns the first match, or null. pid must already be in GBK.
const catalogue::TProduct* DishWithPid(const catalogue::TProductList& menu, std::string_view pid) {
  for (int i = 0; i < menu.Count(); ++i) {
    if (menu[i].PID() == pid) return &menu[i];
  }
  return nullptr;
}

void RequireDish(const catalogue::TProductList& menu, const std::string& pid) {
  // pid arrives as UTF-8 and is converted before the search; the error message keeps the form the
  // user typed.
  if (!DishWithPid(menu, Gbk(pid))) throw Failed{"菜品不存在：" + pid};
}

// Presenter calls return a message only on failure, and that message ends the command.
void Check(const std::optional<std::string>& message) {
  if (message) throw Failed{*message};
}

// Counts include the command and verb, so "padmenu add ID NAME" needs 4.
void Need(const std::vector<std::string>& args, std::size_t count) {
  if (args.size() < count) throw Usage{"missing arguments"};
}

// --- pictures ---------------------------------------------------------------------------------

bool IsPhoto(const std::filesystem::path& path) {
  // The extension is compared in lower case, so "A.JPG" counts as a photo.
  const std::string extension = text::ToLowerAscii(path.extension().string());
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

int ImportPictures(const std::vector<std::string>& args, const AdminContext& context,
                   std::ostream& out, std::ostream& err) {
  Need(args, 3);
  if (!context.codec) throw Failed{"no picture codec"};
  const auto menu = LoadMenu(context);
  const std::filesystem::path source = args[2];
  std::vector<std::filesystem::path> photos;
  std::error_code ec;
  // Iteration stops at the first error. Any error then fails the command before anything is
  // imported.
  for (std::filesystem::directory_iterator it(source, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Only regular files with a photo extension are kept; subfolders are not entered.
    if (it->is_regular_file(ec) && IsPhoto(it->path())) photos.push_back(it->path());
  }
  if (ec) throw Failed{"cannot read the folder " + source.string() + ": " + ec.message()};
  std::sort(photos.begin(), photos.end());

  // The photos naming a dish; the others are skipped with a line.
  struct Job {
    std::filesystem::path photo;
    std::string pid;  // GBK
  };
  std::vector<Job> jobs;
  for (const auto& photo : photos) {
    // The file name without its extension, converted to GBK, is the PID: "1001.jpg" becomes the
    // picture for dish 1001.
    const std::string pid = Gbk(photo.stem().string());
    if (DishWithPid(*menu, pid)) {
      jobs.push_back(Job{photo, pid});
    } else {
      err << "skipped " << photo.filename().string() << ": no dish " << photo.stem().string()
          << "\n";
    }
  }

  const std::filesystem::path caipPic = platform::ResolveName(context.folder, "CaipPic");
  const ui::PictureWidths widths = ui::ReadPictureWidths(context.folder);
  // next hands out job indexes. Each worker takes the following index by atomic increment until it
  // passes the end, so each job runs exactly once.
  std::atomic<std::size_t> next{0};
  std::mutex reportMutex;
  std::size_t done = 0;
  std::vector<std::string> failures;
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const auto result =
          ui::ImportDishPicture(caipPic, jobs[i].pid, jobs[i].photo, *context.codec, widths);
      // The lock covers the done count, the failure list and the progress line; the import itself
      // runs outside the lock.
      std::lock_guard lock(reportMutex);
      ++done;
      if (!result) failures.push_back(jobs[i].photo.filename().string() + ": " + result.Reason());
      // The carriage return rewrites a single progress line, for example "pictures 3/10".
      err << "\rpictures " << done << "/" << jobs.size() << std::flush;
    }
  };
  // importThreads is capped by the job count, with a minimum of 1. With importThreads 2 and 1 job
  // there is one thread; with 0 jobs there is still one, and its loop does nothing.
  const unsigned threads =
      std::max(1u, std::min<unsigned>(context.importThreads, static_cast<unsigned>(jobs.size())));
  std::vector<std::thread> pool;
  // The calling thread is also a worker, so only threads minus 1 extra threads are started.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  if (!jobs.empty()) err << "\n";
  // Failures are sorted because the threads finish in any order.
  std::sort(failures.begin(), failures.end());
  for (const auto& failure : failures) err << kProgram << failure << "\n";
  // For example, 10 photos, 8 of them naming dishes, with 1 failure print "7 pictures imported, 1
  // failed, 2 skipped". The exit status is 1 when any import failed.
  out << (jobs.size() - failures.size()) << " pictures imported, " << failures.size() << " failed, "
      << (photos.size() - jobs.size()) << " skipped\n";
  return failures.empty() ? 0 : 1;
}

// --- pad menus --------------------------------------------------------------------------------

int PadMenu(const std::vector<std::string>& args, const AdminContext& context, std::ostream& out) {
  Need(args, 2);
  const std::string& verb = args[1];
  const auto menu = LoadMenu(context);
  ui::PadMenuPresenter presenter(context.folder, *menu);
  if (verb == "list") {
    for (const auto& row : presenter.Menus()) {
      out << row.id << "\t" << row.name << "\t" << row.dishes << "\n";
    }
    return 0;
  }
  if (verb == "add") {
    Need(args, 4);
    // A blank ID or name is refused before the presenter sees it.
    if (text::Trim(args[2]).empty() || text::Trim(args[3]).empty()) {
      throw Failed{"请输入菜谱编号和名称"};
    }
    Check(presenter.Add(args[2], args[3]));
    return 0;
  }
  if (verb == "remove") {
    Need(args, 3);
    Check(presenter.Remove(args[2]));
    return 0;
  }
  if (verb == "dishes") {
    Need(args, 3);
    // The ID is passed through PadMenuId in GBK and converted back, so it compares equal to the
    // IDs that Menus lists.
    const std::string id = Utf8(padmenu::PadMenuId(Gbk(args[2])));
    const auto menus = presenter.Menus();
    if (std::none_of(menus.begin(), menus.end(), [&](const auto& m) { return m.id == id; })) {
      throw Failed{"菜谱不存在：" + args[2]};
    }
    const std::vector<std::string> pids(args.begin() + 3, args.end());
    // Every PID is checked before anything changes, so one unknown dish leaves the menu as it was.
    for (const auto& pid : pids) RequireDish(*menu, pid);
    // The menu is selected first, because SetDishes takes no ID.
    presenter.Select(id);
    Check(presenter.SetDishes(pids));
    return 0;
  }
  throw Usage{"unknown padmenu command " + verb};
}

// --- suggestions ------------------------------------------------------------------------------

int Suggestion(const std::vector<std::string>& args, const AdminContext& context,
               std::ostream& out) {
  Need(args, 2);
  const std::string& verb = args[1];
  const auto menu = LoadMenu(context);
  catalogue::TCategoryList categories(catalogue::CatalogueSource{context.folder});
  categories.refresh();
  const platform::IniFile ini = settings::OpenSettingsFile(context.folder);
  ui::SuggestionPresenter presenter(platform::ResolveName(context.folder, "CaipPic"), *menu,
                                    categories,
                                    ini.ReadInteger(settings::kSettingsSection, "CateLevel", 0));
  // Every verb fails when the suggestion data had a load problem.
  if (!presenter.LoadProblem().empty() && verb != "list") {
    throw Failed{"Wiz.dat: " + presenter.LoadProblem()};
  }
  // Selects a suggestion by name, failing when Find gives a negative index.
  auto select = [&](const std::string& name) {
    const int index = presenter.Find(name);
    if (index < 0) throw Failed{"套餐不存在：" + name};
    presenter.Select(index);
  };
  if (verb == "list") {
    if (!presenter.LoadProblem().empty()) throw Failed{"Wiz.dat: " + presenter.LoadProblem()};
    const auto list = presenter.Suggestions();
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Total and Content describe the selected suggestion, so each suggestion is selected before
      // it is printed.
      presenter.Select(static_cast<int>(i));
      out << list[i].id << "\t" << list[i].name << "\t" << list[i].persons << "\t"
          << presenter.Total() << "\n";
      for (const auto& row : presenter.Content()) {
        out << "\t" << row.dishId << "\t" << row.dishName << "\t" << row.quantity
            << (row.byDefault ? "\tdefault" : "") << "\n";
      }
    }
    return 0;
  }
  if (verb == "add") {
    Need(args, 3);
    Check(presenter.Add(args[2]));
    return 0;
  }
  if (verb == "remove") {
    Need(args, 3);
    select(args[2]);
    Check(presenter.Delete());
    return 0;
  }
  if (verb == "dish") {
    Need(args, 4);
    std::vector<std::string> rest(args.begin() + 4, args.end());
    // --default may appear anywhere after the PID. erase removes every copy and reports whether
    // there was one. What remains may only be a quantity: "dish Lunch 1001 2 --default" leaves
    // rest as {"2"}.
    const bool byDefault = std::erase(rest, "--default") > 0;
    if (rest.size() > 1) throw Usage{"too many arguments"};
    RequireDish(*menu, args[3]);
    select(args[2]);
    Check(presenter.AddDish(args[3]));
    // The dish just added is taken to be the last content row, and the quantity and default flag
    // are applied to that row.
    const int row = static_cast<int>(presenter.Content().size()) - 1;
    if (!rest.empty()) Check(presenter.SetQuantity(row, rest[0]));
    if (byDefault) Check(presenter.SetByDefault(row, true));
    return 0;
  }
  throw Usage{"unknown suggestion command " + verb};
}

// --- devices and autostart --------------------------------------------------------------------

std::unique_ptr<ui::SettingsPresenter> Settings(const AdminContext& context,
                                                registry::TMobileMgr& registry) {
  return std::make_unique<ui::SettingsPresenter>(
      context.folder, registry,
      platform::AutostartEntry(context.autostartFolder, ui::kGatewayAutostartName),
      context.gatewayProgram, std::vector<std::string>{});
}

int Devices(const std::vector<std::string>& args, const AdminContext& context, std::ostream& out) {
  Need(args, 2);
  RequireFolder(context);
  // The registry opens with the gateway's user ID from its settings and must load before any
  // change is made.
  const settings::GatewaySettings gateway = settings::GatewaySettings::Load(context.folder);
  registry::TMobileMgr registry(context.folder, gateway.userId, context.clock);
  if (auto loaded = registry.Load(); !loaded) throw Failed{"registry: " + loaded.Reason()};
  auto presenter = Settings(context, registry);
  std::vector<ui::DeviceRow> rows = presenter->Devices();
  const std::string& verb = args[1];
  if (verb == "list") {
    for (const auto& row : rows) out << row.number << "\t" << row.uid << "\t" << row.name << "\n";
    return 0;
  }
  if (verb == "add" || verb == "rename") {
    Need(args, 4);
    // The UID is trimmed before it is compared and stored; the name is stored exactly as typed.
    const std::string uid(text::Trim(args[2]));
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.uid == uid; });
    if (verb == "add") {
      if (found != rows.end()) throw Failed{"设备已登记：" + uid};
      // A new row has no number and is marked changed, the same way the window marks an edited
      // row.
      rows.push_back(ui::DeviceRow{"", uid, args[3], true});
    } else {
      if (found == rows.end()) throw Failed{"设备未登记，请在接口设置中添加：" + uid};
      found->name = args[3];
      found->changed = true;
    }
    // All rows are passed back. Only the first returned message is reported.
    const auto messages = presenter->SaveDevices(rows);
    if (!messages.empty()) throw Failed{messages.front()};
    return 0;
  }
  throw Usage{"unknown devices command " + verb};
}

int Autostart(const std::vector<std::string>& args, const AdminContext& context) {
  Need(args, 2);
  if (args[1] != "on" && args[1] != "off") throw Usage{"autostart on|off"};
  RequireFolder(context);
  // The autostart command never loads the registry, so it is created with user ID 0 only to
  // satisfy the presenter.
  registry::TMobileMgr registry(context.folder, 0, context.clock);
  Check(Settings(context, registry)->SetAutostart(args[1] == "on"));
  return 0;
}

}  // namespace

std::string AdminUsage() {
  return R"(usage: waiterhub-admin [--home DIR] COMMAND ...

What waiterhub's settings window and pad menu designer do, for scripts:
  pictures import DIR          every <PID>.jpg/.jpeg/.png of DIR becomes the dish's picture
                               (JPEG, PICSIZE wide) and thumbnail (BMP, SMALLPIC wide)
  padmenu list | add ID NAME | remove ID | dishes ID PID...
  suggestion list | add NAME | dish NAME PID [QTY] [--default] | remove NAME
  devices list | add UID NAME | rename UID NAME
  autostart on|off             the desktop starts waiterhub at login (OrvantaREVUdad.desktop)
options:
  --home DIR   program folder (else $ORVANTA_HOME, else the program's own folder)
  --help, --version
)";
}

int RunAdminCommand(const std::vector<std::string>& args, const AdminContext& context,
                    std::ostream& out, std::ostream& err) {
  // Usage gives status 2 and also prints the usage text. Failed and any other std::exception give
  // status 1 with just the message.
  try {
    if (args.empty()) throw Usage{"no command"};
    const std::string& command = args[0];
    if (command == "pictures") {
      // "pictures" accepts only the import verb.
      Need(args, 2);
      if (args[1] != "import") throw Usage{"unknown pictures command " + args[1]};
      return ImportPictures(args, context, out, err);
    }
    if (command == "padmenu") return PadMenu(args, context, out);
    if (command == "suggestion") return Suggestion(args, context, out);
    if (command == "devices") return Devices(args, context, out);
    if (command == "autostart") return Autostart(args, context);
    throw Usage{"unknown command " + command};
  } catch (const Usage& usage) {
    err << kProgram << usage.message << "\n" << AdminUsage();
    return 2;
  } catch (const Failed& failed) {
    err << kProgram << failed.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << kProgram << e.what() << "\n";
    return 1;
  }
}

}  // namespace orvanta::waiterhub::cli
