#pragma once
// A row editor window (the taste window "口味选项设置", the category windows, the area window
// "餐桌区域设置", the table type window): the grid and "新增(&N)", "删除(&D)", "保存(&S)",
// "关闭(&ESC)". Shown modally; closing saves a modified row first.
#include <QDialog>

#include "shoplink/ui/row_editor.h"

namespace orvanta::shoplink::app {

class RowGrid;

class RowEditorWindow : public QDialog, public ui::RowEditorView {
  Q_OBJECT
 public:
  RowEditorWindow(ui::RowTable& table, QWidget* parent = nullptr);

  ui::RowEditor& Editor() { return editor_; }
  RowGrid* Grid() const { return grid_; }

  // ui::RowEditorView
  void RowsChanged() override;
  void EditCell(std::size_t row, int column) override;
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& question) override;

 protected:
  void done(int result) override;

 private:
  ui::RowEditor editor_;
  RowGrid* grid_ = nullptr;
};

// The message box and the question every administration window shows ("提示"; "问题" with OK
// and Cancel).
void ShowAdminMessage(QWidget* parent, const std::string& text);
bool AskAdminQuestion(QWidget* parent, const std::string& question);

}  // namespace orvanta::shoplink::app
