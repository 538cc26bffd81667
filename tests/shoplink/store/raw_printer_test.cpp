#include "shoplink/store/raw_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace orvanta::shoplink::store {
namespace {

// The tests talk to a CUPS server that is not there (a socket in an empty folder), never to the
// machine's own printers.
class RawPrinterTest : public ::testing::Test {
 protected:
  RawPrinterTest() {
    setenv("CUPS_SERVER", (folder_ / "no-cups.sock").c_str(), 1);
    setenv("HOME", folder_.Path().c_str(), 1);  // no personal default printer either
  }
  orvanta::testing::TempFolder folder_;
};

TEST_F(RawPrinterTest, APrinterThatDoesNotExistCannotBeOpened) {
  try {
    PrintRaw("ticket", "NoSuchPrinter");
    FAIL() << "printed";
  } catch (const PrintError& e) {
    EXPECT_STREQ(e.what(), "打开打印机失败 NoSuchPrinter");
  }
}

TEST_F(RawPrinterTest, WithoutAnyPrinterTheDefaultCannotBeOpenedEither) {
  EXPECT_TRUE(InstalledPrinters().empty());
  EXPECT_EQ(DefaultPrinter(), "");
  try {
    PrintRaw("ticket", "");
    FAIL() << "printed";
  } catch (const PrintError& e) {
    EXPECT_STREQ(e.what(), "打开打印机失败 ");
  }
}

}  // namespace
}  // namespace orvanta::shoplink::store
