#pragma once
// Texts cross into the windows here: the core hands over UTF-8, Qt wants QString.
#include <QString>
#include <string>

namespace orvanta::shoplink::app {

inline QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace orvanta::shoplink::app
