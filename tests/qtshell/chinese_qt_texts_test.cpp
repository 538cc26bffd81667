// Qt's own buttons in Chinese, on Qt's offscreen platform: the helper is called before the
// application exists, as the programs' shells call it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include "qtshell/chinese_qt_texts.h"

namespace {

// Looks for qtbase_zh_CN.qm in Qt's translations folder; both tests skip when it is missing, so a
// machine without Qt's Chinese translations passes without checking any text.
bool TranslationInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_zh_CN.qm"));
}

// Builds the one QApplication for the test program on the first call and returns the same one
// afterwards.
QApplication& App() {
  static int argc = 1;
  static char name[] = "qtshell_tests";
  static char* argv[] = {name, nullptr};
  // The platform variable and UseChineseQtTexts run on every call, but only the first call
  // constructs the application, so on that call they both come before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  orvanta::qtshell::UseChineseQtTexts();
  static QApplication app(argc, argv);
  return app;
}

TEST(ChineseQtTexts, StandardButtonsReadChinese) {
  App();
  if (!TranslationInstalled()) GTEST_SKIP() << "qtbase_zh_CN.qm is not installed";
  QMessageBox box(QMessageBox::Question, QStringLiteral("退出"), QStringLiteral("确定退出吗？"),
                  QMessageBox::Yes | QMessageBox::No);
  // "(&Y)" and "(&N)" keep the Alt mnemonics that Qt's translation gives these buttons.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

TEST(ChineseQtTexts, InstallsIntoARunningApplication) {
  App();
  if (!TranslationInstalled()) GTEST_SKIP() << "qtbase_zh_CN.qm is not installed";
  // The application already exists by now, so this covers installing the texts after start-up; the
  // helper must report success.
  EXPECT_TRUE(orvanta::qtshell::InstallChineseQtTexts());
}

}  // namespace
