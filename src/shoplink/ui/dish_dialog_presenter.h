#pragma once
// The dish dialog "品项设置" without a screen: one dish (a TProduct) with its extra units and
// surcharges, new or stored. Its save checks what was typed before anything is written (empty
// fields, a code in use or too wide, characters GBK cannot hold, prices that are no numbers), then
// stores the units, the surcharges and the dish, each step in a transaction of its own, and moves
// the dish's picture set when its code changed.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/product.h"
#include "shoplink/store/local_store.h"

namespace orvanta::shoplink::ui {

inline constexpr char kDishDialogCaption[] = "品项设置";
inline constexpr char kCodeInUse[] = "这个编号已存在！";
inline constexpr char kFieldsEmpty[] = "数据项不能为空！";

// What the dialog's edits and check boxes hold, as typed.
struct DishFields {
  std::string code;            // "编号"
  std::string name;            // "菜品名称"
  std::string unit;            // "单位"
  std::string quickCode;       // "速查码"
  std::string price;           // "单价"
  std::string englishName;     // "英文名称"
  std::string description;     // "简介"
  bool freeName = false;       // "临时菜"
  bool variablePrice = false;  // "可变价"
  bool tasteRequired = false;  // "做法必选"
  bool weighed = false;        // "需要称重"
  bool online = false;         // "上传网店"
};

// A row of "其他单位": "单位", "价格".
struct UnitRow {
  std::string name;
  std::string price;
};
// A row of "注意事项": "编号", "做法", "加价", "类型".
struct TasteRow {
  std::string id;
  std::string name;
  std::string addon;
  std::string type;
};

class DishDialogView {
 public:
  virtual ~DishDialogView() = default;
  virtual void Inform(const std::string& text) = 0;
  // The focus goes back to "编号" (a code already in use).
  virtual void FocusCode() = 0;
};

class DishDialogPresenter {
 public:
  // `dish` is the dish to edit: a stored one (`modify`), or a new one carrying its category.
  // `pictureFolder` is CaipPic, where the picture set follows a changed code.
  DishDialogPresenter(store::LocalStore& store, const catalogue::TProduct& dish, bool modify,
                      std::filesystem::path pictureFolder);

  // "品项设置  类别编号：[<category>]".
  std::string Caption() const;
  bool Modify() const { return modify_; }
  // What the dialog opens with; the grids end with one empty row.
  const DishFields& Fields() const { return fields_; }
  const std::vector<UnitRow>& Units() const { return units_; }
  const std::vector<TasteRow>& Tastes() const { return tastes_; }

  // Leaving "编号": for a new dish, a code already stored shows "这个编号已存在！" and gives the
  // focus back (false).
  bool OnCodeLeft(const std::string& code);
  // The quick code of a name ("菜品名称" changed): the dialog puts it into "速查码".
  static std::string QuickCodeOf(const std::string& name);

  // "保存(&S)": true when the dish is stored (the dialog closes with OK); false when a check or the
  // store refused, with the message shown and nothing typed lost.
  bool Save(const DishFields& fields, const std::vector<UnitRow>& units,
            const std::vector<TasteRow>& tastes);

  // The dish as saved (PID the code it is stored under).
  const catalogue::TProduct& Dish() const { return dish_; }
  // The code the dish had when the dialog opened (empty for a new dish).
  const std::string& OldId() const { return oldId_; }

  void Attach(DishDialogView* view) { view_ = view; }

 private:
  void Inform(const std::string& text);

  store::LocalStore& store_;
  catalogue::TProduct dish_;
  bool modify_;
  std::filesystem::path pictureFolder_;
  std::string oldId_;
  DishFields fields_;
  std::vector<UnitRow> units_;
  std::vector<TasteRow> tastes_;
  DishDialogView* view_ = nullptr;
};

}  // namespace orvanta::shoplink::ui
