/*
 * Declares the dialog that owns the settings widgets and a copy of the loaded form. The presenter
 * is held by reference, so it must outlive the window.
 */
#pragma once
// The settings window "系统设置": a thin view over SettingsPresenter. OK saves and closes with
// Accepted (the main window then reloads the registry); "图片导入" opens the pad menu designer.
#include <QDialog>
#include <functional>

#include "waiterhub/ui/settings_presenter.h"
#include "window_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace orvanta::waiterhub::app {

class SettingsWindow : public QDialog {
  Q_OBJECT
 public:
  SettingsWindow(ui::SettingsPresenter& presenter, std::function<void()> openPadTools,
                 QWidget* parent = nullptr);

  // Returns the window's own dialog functions by reference, so they can be swapped after
  // construction.
  WindowDialogs& Dialogs() { return dialogs_; }
  void accept() override;

 private:
  void Fill();
  ui::SettingsForm Form() const;
  std::vector<ui::DeviceRow> Rows() const;
  void OnCellChanged(int row, int column);

  ui::SettingsPresenter& presenter_;
  std::function<void()> openPadTools_;
  WindowDialogs dialogs_;
  // The form as Fill read it from the presenter; Form returns a copy of it with the widget values
  // written over it.
  ui::SettingsForm loaded_;
  QLineEdit* idle_ = nullptr;
  QLineEdit* billTime_ = nullptr;
  QComboBox* printer_ = nullptr;
  QLineEdit* aliId_ = nullptr;
  QLineEdit* aliKey_ = nullptr;
  QLineEdit* wxId_ = nullptr;
  QLineEdit* wxKey_ = nullptr;
  QLineEdit* wxApp_ = nullptr;
  QComboBox* selfOrder_ = nullptr;
  QComboBox* cateLevel_ = nullptr;
  QCheckBox* debug_ = nullptr;
  QCheckBox* delSend_ = nullptr;
  QCheckBox* sendClose_ = nullptr;
  QCheckBox* longSocket_ = nullptr;
  QCheckBox* onlyOneUser_ = nullptr;
  QCheckBox* newZengs_ = nullptr;
  QCheckBox* newAddDish_ = nullptr;
  QCheckBox* manual_ = nullptr;
  QCheckBox* keyDcp_ = nullptr;
  QCheckBox* autostart_ = nullptr;
  QRadioButton* hd_ = nullptr;
  QRadioButton* pro_ = nullptr;
  QTableWidget* devices_ = nullptr;
  // True while the code itself is changing widgets; the cellChanged and autostart handlers return
  // at once while it is set.
  bool filling_ = false;
};

}  // namespace orvanta::waiterhub::app
