/*
 * Declares the Qt dialog that implements PlanDialogView for PlanDialogPresenter and exposes its
 * widgets through accessors. The presenter is attached after construction and not owned, and the
 * dialog forwards user input to it. The three time fields are held in an array indexed by
 * TimeField value.
 */
#pragma once
// "备份计划": a thin view over PlanDialogPresenter.
#include <QDialog>
#include <array>

#include "backupkeeper/ui/plan_dialog_presenter.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace orvanta::backupkeeper::app {

class PlanDialog : public QDialog, public ui::PlanDialogView {
  Q_OBJECT

 public:
  explicit PlanDialog(QWidget* parent = nullptr);
  // Stores the presenter without taking ownership; the presenter has to stay alive while the
  // dialog can emit signals.
  void Attach(ui::PlanDialogPresenter* presenter);

  // PlanDialogView
  void Inform(const std::string& text, const std::string& caption, ui::BoxIcon icon) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void ShowDatabases(const std::vector<std::string>& names) override;
  void SetTicked(std::size_t index, bool ticked) override;
  void SetPlanName(const std::string& name) override;
  void SetFolder(const std::string& folder) override;
  void SetTime(const std::string& hours, const std::string& minutes,
               const std::string& seconds) override;
  void ClearTimeField(plans::TimeField field) override;
  void SetDaysEnabled(bool enabled) override;
  std::optional<std::string> ChooseFolder() override;
  void CloseDialog() override;

  QListWidget* Databases() const { return databases_; }
  // Indexes time_ directly by the enum's value, so TimeField has to run 0 to 2 in hours, minutes,
  // seconds order.
  QLineEdit* TimeEdit(plans::TimeField field) const { return time_[static_cast<int>(field)]; }
  QLineEdit* PlanName() const { return planName_; }
  QLineEdit* Folder() const { return folder_; }
  QTabWidget* Pages() const { return pages_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  plans::PlanInput Input() const;

  ui::PlanDialogPresenter* presenter_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QListWidget* databases_ = nullptr;
  QLineEdit* planName_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QCheckBox* deleteOlder_ = nullptr;
  QLineEdit* days_ = nullptr;
  // Hours, minutes and seconds fields, in that order.
  std::array<QLineEdit*, 3> time_{};
};

}  // namespace orvanta::backupkeeper::app
