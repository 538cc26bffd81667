#pragma once
// Texts cross into the windows here: the core hands over UTF-8, Qt wants QString.
#include <QString>
#include <string>

namespace orvanta::shoplink::app {

inline QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace orvanta::shoplink::app
