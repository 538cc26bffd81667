/*
 * Declares the Qt dialog that implements ui::DishDialogView for a DishDialogPresenter: one widget
 * pointer per dish field, check box or grid, plus Save and Fields, which read the widgets back
 * when saving.
 */
#pragma once
// The dish dialog "品项设置": a thin view over DishDialogPresenter.
#include <QDialog>

#include "shoplink/ui/dish_dialog_presenter.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace orvanta::shoplink::app {

// Same name as the interface it implements; the app namespace holds the Qt view and ui holds the
// interface.
class DishDialogView : public QDialog, public ui::DishDialogView {
  Q_OBJECT
 public:
  DishDialogView(ui::DishDialogPresenter& presenter, QWidget* parent = nullptr);

  // ui::DishDialogView
  void Inform(const std::string& text) override;
  void FocusCode() override;

 private:
  void Save();
  ui::DishFields Fields() const;

  // Held by reference, so the presenter must outlive the dialog.
  ui::DishDialogPresenter& presenter_;
  QLineEdit* code_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QLineEdit* quickCode_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* englishName_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QCheckBox* freeName_ = nullptr;
  QCheckBox* variablePrice_ = nullptr;
  QCheckBox* tasteRequired_ = nullptr;
  QCheckBox* weighed_ = nullptr;
  QCheckBox* online_ = nullptr;
  QTableWidget* units_ = nullptr;
  QTableWidget* tastes_ = nullptr;
};

}  // namespace orvanta::shoplink::app
