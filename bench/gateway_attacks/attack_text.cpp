#include "attack_text.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace orvanta::bench {

std::string Wire(const devclient::DeviceRequest& request) {
  return devclient::BuildRequest(request, devclient::Encoding::Gbk);
}

std::string FromWords(const std::string& uid, const std::string& cmd,
                      const std::vector<std::string>& words) {
  devclient::DeviceRequest request;
  request.uid = uid;
  request.cmd = cmd;
  for (const std::string& word : words) {
    devclient::Field field;
    std::string error;
    if (!devclient::ParseFieldWord(word, static_cast<int>(request.fields.size()) + 1, &field,
                                   &error)) {
      throw std::invalid_argument(error);
    }
    request.fields.push_back(std::move(field));
  }
  return Wire(request);
}

std::string Figure(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace orvanta::bench
