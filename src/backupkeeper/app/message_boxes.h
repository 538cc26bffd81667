/*
 * Maps the presenters' message-box requests onto modal Qt message boxes that block until the user
 * answers.
 */
#pragma once
// The presenters' message boxes as Qt's.
#include <QMessageBox>
#include <QWidget>

#include "backupkeeper/ui/prompter.h"
#include "qt_text.h"

namespace orvanta::backupkeeper::app {

inline void ShowBox(QWidget* parent, const std::string& text, const std::string& caption,
                    ui::BoxIcon icon) {
  // Error and information map to their Qt icons; any other BoxIcon value shows no icon.
  QMessageBox box(icon == ui::BoxIcon::kError         ? QMessageBox::Critical
                  : icon == ui::BoxIcon::kInformation ? QMessageBox::Information
                                                      : QMessageBox::NoIcon,
                  Q(caption), Q(text), QMessageBox::Ok, parent);
  box.exec();
}

inline bool AskOkCancel(QWidget* parent, const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, Q(caption), Q(text), QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  // Only the Ok button counts as yes; Cancel, Escape or closing the box all return false.
  return box.exec() == QMessageBox::Ok;
}

}  // namespace orvanta::backupkeeper::app
