/*
 * Builds the default WindowDialogs, where each function opens a modal Qt dialog over the given
 * parent. Every lambda captures that parent pointer, so the parent must outlive the returned
 * functions.
 */
#include "window_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace orvanta::waiterhub::app {

WindowDialogs WindowDialogs::Standard(QWidget* parent) {
  WindowDialogs dialogs;
  dialogs.tell = [parent](const QString& message) {
    QMessageBox::information(parent, QStringLiteral("提示"), message);
  };
  dialogs.confirm = [parent](const QString& title, const QString& question) {
    // Only OK counts as yes; Cancel or closing the box gives false.
    return QMessageBox::question(parent, title, question, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  dialogs.askText = [parent](const QString& title,
                             const QString& prompt) -> std::optional<QString> {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, {}, &ok);
    // ok is false on Cancel, which becomes nullopt. An accepted empty line comes back as an empty
    // string.
    if (!ok) return std::nullopt;
    return text;
  };
  dialogs.chooseFile = [parent](const QString& title, const QString& filter, const QString& from) {
    // On Cancel this returns an empty path.
    return QFileDialog::getOpenFileName(parent, title, from, filter);
  };
  return dialogs;
}

}  // namespace orvanta::waiterhub::app
