#pragma once
// The one QApplication of a window test binary, on Qt's offscreen platform: made before the first
// test and ended after the last, while Qt's own static objects still exist. A function-local
// static application is destroyed among the exit handlers, after Qt's input device list, and
// crashes the binary on its way out after every test passed.
//
//   [[maybe_unused]] ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(
//       new orvanta::testing::OffscreenApplication("waiterhub_window_tests"));
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>

namespace orvanta::testing {

class OffscreenApplication : public ::testing::Environment {
 public:
  explicit OffscreenApplication(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    argv_[0] = name_.data();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
};

}  // namespace orvanta::testing
