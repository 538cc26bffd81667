#pragma once
// The settings dialog "接口设置": a thin view that binds its fields to SettingsDialogPresenter's
// SettingsForm. "保存" writes through the presenter and closes; "取消" closes without writing.
#include <QDialog>

#include "shoplink/settings/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvanta::shoplink::app {

class SettingsDialogView : public QDialog {
  Q_OBJECT
 public:
  explicit SettingsDialogView(settings::SettingsDialogPresenter& presenter,
                              QWidget* parent = nullptr);

  // What the fields hold now.
  settings::SettingsForm Form() const;

  void Save();
  void reject() override;

 private:
  settings::SettingsDialogPresenter& presenter_;
  QLineEdit* appKey_ = nullptr;
  QLineEdit* storeId_ = nullptr;
  QCheckBox* orderKT_ = nullptr;
  QComboBox* printer_ = nullptr;
  QCheckBox* localPrint_ = nullptr;
};

}  // namespace orvanta::shoplink::app
