#pragma once
// Texts cross into the windows here: the core hands over UTF-8, Qt wants QString.
#include <QString>
#include <string>
#include <string_view>

namespace orvanta::backupkeeper::app {

inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string U(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace orvanta::backupkeeper::app
