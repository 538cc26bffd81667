#pragma once
// The command fixture with a restaurant to order from: dishes (a weighed one, one with a long
// identifier, one sold in an extra unit, a set meal with choice groups), tastes and the ordering
// commands registered. Dish codes and names:
//   02001 宫保鸡丁 38 份 (tastes 001-004)   02002 鱼香肉丝 32 份   02009 北京烤鸭 168 只 (半只 88)
//   03001 鲈鱼 68 斤 (weighed)   05001 米饭 2 碗   08001 可乐 6 瓶   08002 雪碧 6 瓶
//   07001 青岛啤酒 10 瓶, long identifier 699000070011
//   09001 商务套餐 58 份, set 01 (flag S): group 01 one of 02001/02002, group 02 米饭,
//         group 03 one of 08001/08002
// kPda expects order number 3 next (its registry row), kIpad 5.
#include <string>
#include <vector>

#include "catalogue/file_rows.h"
#include "waiterhub/commands/command_fixture.h"
#include "waiterhub/commands/ordering_commands.h"

namespace orvanta::waiterhub::testing {

inline std::string DishFile() {
  using catalogue::DishRow;
  auto dish = [](const char* code, const char* cat, const char* name, const char* price,
                 const char* unit, const char* flags, const char* tastes = "",
                 const char* longId = "") {
    DishRow row;
    row.code = code;
    row.category = cat;
    row.name = G(name);
    row.price = price;
    row.unit = G(unit) + std::string(4 - G(unit).size(), ' ') + G(unit);
    row.flags = flags;
    row.tastes = tastes;
    row.longId = longId;
    return row;
  };
  const std::vector<DishRow> rows = {
      dish("02001", "02", "宫保鸡丁", "38", "份", "4", "001002003004"),
      dish("02002", "02", "鱼香肉丝", "32", "份", "0"),
      dish("02009", "02", "北京烤鸭", "168", "只", "0"),
      dish("03001", "03", "鲈鱼", "68", "斤", "1"),
      dish("05001", "05", "米饭", "2", "碗", "0"),
      dish("08001", "08", "可乐", "6", "瓶", "0"),
      dish("08002", "08", "雪碧", "6", "瓶", "0"),
      dish("07001", "07", "青岛啤酒", "10", "瓶", "0", "", "699000070011"),
      dish("09001", "09", "商务套餐", "58", "份", "0"),
  };
  return catalogue::WriteRows<DishRow>(rows);
}

inline std::string TasteFile() {
  using catalogue::TasteRow;
  auto taste = [](const char* id, const char* name) {
    TasteRow row;
    row.id = id;
    row.shortName = G(name);
    row.kind = "0";
    return row;
  };
  const std::vector<TasteRow> rows = {taste("001", "不辣"), taste("002", "微辣"),
                                      taste("003", "加麻加辣少油"), taste("004", "多葱")};
  return catalogue::WriteRows<TasteRow>(rows);
}

inline std::string SetFiles(std::string* contents) {
  using catalogue::SetContentRow;
  auto member = [](const char* code, const char* group, const char* choose) {
    return SetContentRow{"01", code, "1", "0", "", group, choose};
  };
  const std::vector<SetContentRow> rows = {member("02001", "01", "1"), member("02002", "01", "1"),
                                           member("05001", "02", ""), member("08001", "03", "1"),
                                           member("08002", "03", "1")};
  *contents = catalogue::WriteRows<SetContentRow>(rows);
  const std::vector<catalogue::SetHeaderRow> headers = {{"01", G("商务套餐"), "S"}};
  return catalogue::WriteRows<catalogue::SetHeaderRow>(headers);
}

// The fields of an order for `table` by waiter w01 with these <i .../> items (UTF-8 XML).
inline std::string Order(const std::string& items, const std::string& table = "A1") {
  return "<t>" + table + "</t><x/><w>w01</w><y/><list>" + items + "</list>";
}

class OrderingTest : public CommandTest {
 protected:
  void SetUp() override {
    home_.Write("txt/菜品表.TXT", DishFile());
    home_.Write("txt/客户要求表.TXT", TasteFile());
    std::string contents;
    home_.Write("txt/菜品套餐表.TXT", SetFiles(&contents));
    home_.Write("txt/菜品套餐内容表.TXT", contents);
    const std::vector<catalogue::ExtraUnitRow> units = {{"02009", G("半只"), "88", ""}};
    home_.Write("txt/多单位.TXT", catalogue::WriteRows<catalogue::ExtraUnitRow>(units));
    CommandTest::SetUp();
    commands::RegisterOrderingCommands(client_->Commands());
  }

  // A restart of the gateway: the registry is read again from its file.
  void Restart() {
    Start();
    commands::RegisterOrderingCommands(client_->Commands());
  }

  void Settings(const std::string& lines) {
    home_.Write("radaru.ini", "[REVUDAD]\r\n" + text::Utf8ToGbk(lines));
  }

  // The order answered by the front desk with success.
  void Accept(const std::string& code = "DC") { Reply({code, G("点菜成功")}); }

  const registry::Mobile& Pda() {
    pda_ = registry_->At(registry_->IndexOfUID(kPda));
    return pda_;
  }

 private:
  registry::Mobile pda_;
};

// A field as the T-file holds it: the text padded with blanks to `width` bytes (never cut).
inline std::string Pad(const std::string& text, std::size_t width) {
  std::string out = text;
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace orvanta::waiterhub::testing
