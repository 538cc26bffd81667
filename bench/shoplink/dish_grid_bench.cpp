// Opening the dish window's grid for a category of 2,000 dishes in a store of 20,000, with their
// pictures (and some media) on disk: the dish window's presenter (the query, one grid row per
// dish, the picture and medium lookups in CaipPic) against the same SELECT stepped by a bare loop
// that reads every column and stats one picture file per dish, in the same run. Prints the
// medians and their ratio (target: at most 2).
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/picture_codec.h"
#include "platform/files.h"
#include "shoplink/store/local_store.h"
#include "shoplink/ui/dish_window_presenter.h"

namespace {

using namespace orvanta;
using Clock = std::chrono::steady_clock;

constexpr int kDishes = 20000;
constexpr int kCategories = 10;
constexpr int kRuns = 21;

std::filesystem::path FreshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// The grid's view, doing nothing: what is measured is what the window is given to show.
struct NoScreen : shoplink::ui::DishWindowView {
  void ShowTree(const std::vector<shoplink::ui::CategoryNode>&) override {}
  void ShowRows(const std::vector<shoplink::ui::DishGridRow>& rows) override {
    shown = rows.size();
  }
  void ShowRow(int, const shoplink::ui::DishGridRow&) override {}
  void ShowThumbnail(const std::filesystem::path&) override {}
  void ShowPicture(const std::filesystem::path&) override {}
  void ShowDescription(const std::string&) override {}
  void ShowMedium(const std::string&) override {}
  void Inform(const std::string&) override {}
  bool Confirm(const std::string&, const std::string&) override { return false; }
  std::optional<std::filesystem::path> ChooseFile(const std::string&, const std::string&,
                                                  const std::filesystem::path&) override {
    return std::nullopt;
  }
  bool RunDishDialog(shoplink::ui::DishDialogPresenter&) override { return false; }
  void ShowRowWindow(shoplink::ui::RowTable&) override {}
  void FocusGrid() override {}
  std::size_t shown = 0;
};

// No photo is made here.
struct NoCodec : pictures::PictureCodec {
  platform::Loaded<pictures::PictureBytes> MakePictureAndThumbnail(const std::filesystem::path&,
                                                                   int, int) const override {
    return platform::Loaded<pictures::PictureBytes>::Failed("none");
  }
  platform::Loaded<std::string> MakeThumbnail(const std::filesystem::path&, int) const override {
    return platform::Loaded<std::string>::Failed("none");
  }
  bool Decodes(const std::filesystem::path&) const override { return false; }
};

std::string Code(int i) {
  char code[8];
  std::snprintf(code, sizeof code, "%05d", i);
  return code;
}

void FillStore(shoplink::store::LocalStore& store, const std::filesystem::path& pictures) {
  auto& db = store.Db();
  db.Execute("INSERT INTO LEIB1(ID,Name,ParentID) VALUES('01','热菜','')");
  for (int c = 0; c < kCategories; ++c) {
    db.Prepare("INSERT INTO LEIB1(ID,Name,ParentID) VALUES(@ID,@NAME,'01')")
        .Bind("@ID", std::to_string(10 + c))
        .Bind("@NAME", "小类" + std::to_string(c))
        .Execute();
  }
  shoplink::store::Transaction transaction(db);
  auto insert = db.Prepare(
      "INSERT INTO CAIP(ID,Name,QCode,CateID,Unit,Price,bVarPrice,bVarName,bRecommend,bOnline,"
      "bTakeout,wxID) VALUES(@ID,@NAME,'GBJD',@CATE,'份',28.5,0,0,1,1,0,'')");
  std::filesystem::create_directories(pictures);
  const std::string picture(2048, 'j');
  for (int i = 0; i < kDishes; ++i) {
    const std::string code = Code(i);
    insert.Bind("@ID", code)
        .Bind("@NAME", "宫保鸡丁" + std::to_string(i))
        .Bind("@CATE", std::to_string(10 + i % kCategories));
    insert.Execute();
    insert.Reset();
    platform::WriteFileAtomically(pictures / (code + ".bmp"), picture);
    platform::WriteFileAtomically(pictures / (code + "t.bmp"), picture);
    if (i % 10 == 0) platform::WriteFileAtomically(pictures / (code + ".mp3"), "ID3");
  }
  transaction.Commit();
}

// The same SELECT as the grid, every column read, one stat of the picture per dish.
std::size_t BareLoop(shoplink::store::Database& db, const std::filesystem::path& pictures,
                     const std::string& category) {
  auto q = db.Prepare(
      "SELECT ID,Name,Unit,QCode,Price,wxID,bVarPrice,bVarName,bRecommend,bOnline,bTakeout,CateID "
      "FROM CAIP WHERE CateID=@CATE");
  q.Bind("@CATE", category);
  std::size_t rows = 0, found = 0;
  const std::string folder = pictures.string() + "/";
  while (q.Step()) {
    std::string cells;
    for (int c = 0; c < 6; ++c) cells += q.Text(c);
    for (int c = 6; c < 11; ++c) cells += static_cast<char>(q.Int(c));
    struct stat info;
    if (::stat((folder + q.Text(0) + ".bmp").c_str(), &info) == 0) ++found;
    rows += cells.empty() ? 0 : 1;
  }
  return rows + found;
}

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

}  // namespace

int main() {
  const std::filesystem::path folder = FreshFolder();
  double grid = 0, bare = 0, first = 0;
  std::size_t shown = 0;
  {
    shoplink::store::LocalStore store(folder);
    shoplink::store::PrepareStore(store);
    std::printf("filling a store of %d dishes with their pictures...\n", kDishes);
    FillStore(store, folder / "CaipPic");
    NoScreen screen;
    NoCodec codec;
    shoplink::ui::DishWindowPresenter window(screen, store, folder, codec);
    window.Open();
    // The first category's node: the tree's first top node, its first child. The first opening
    // lists the picture folder; later ones reuse the listing while the folder is unchanged.
    const auto start = Clock::now();
    window.OnNodeSelected(0, 0);
    first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    shown = screen.shown;
    for (int round = 0; round < 2; ++round) {  // alternated, so both see the same machine
      grid += MedianMs([&] { window.OnNodeSelected(0, 0); });
      bare += MedianMs([&] { BareLoop(store.Db(), folder / "CaipPic", "10"); });
    }
    grid /= 2;
    bare /= 2;
  }
  std::filesystem::remove_all(folder);
  std::printf("grid of a category: %zu rows (the empty one included)\n", shown);
  std::printf("dish window's grid   %8.2f ms (median of %d)\n", grid, kRuns);
  std::printf("  its first opening  %8.2f ms (the picture folder listed)\n", first);
  std::printf("bare SELECT + stat   %8.2f ms (median of %d)\n", bare, kRuns);
  std::printf("ratio                %8.2f (target: at most 2)\n", grid / bare);
  return 0;
}
