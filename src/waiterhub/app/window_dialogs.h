#pragma once
// The questions, messages and file choices the settings window and the pad menu designer put to
// the user, as replaceable functions: Qt's dialogs by default, answers given by a test otherwise.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvanta::waiterhub::app {

struct WindowDialogs {
  std::function<void(const QString& message)> tell;
  // OK/Cancel (or Yes/No) under `title`; true for OK or Yes.
  std::function<bool(const QString& title, const QString& question)> confirm;
  // A line of text; nullopt for Cancel.
  std::function<std::optional<QString>(const QString& title, const QString& prompt)> askText;
  // A file to open; empty for Cancel.
  std::function<QString(const QString& title, const QString& filter, const QString& from)>
      chooseFile;

  // Qt's message boxes and file dialogs over `parent`.
  static WindowDialogs Standard(QWidget* parent);
};

}  // namespace orvanta::waiterhub::app
