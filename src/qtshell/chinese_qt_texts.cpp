#include "qtshell/chinese_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanta::qtshell {
namespace {

void InstallWhenCreated() { InstallChineseQtTexts(); }

}  // namespace

bool InstallChineseQtTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  auto* translator = new QTranslator(app);  // lives as long as the application
  if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

// Qt runs a pre-routine from the application's constructor, and at once when the application
// already exists.
void UseChineseQtTexts() { qAddPreRoutine(InstallWhenCreated); }

}  // namespace orvanta::qtshell
