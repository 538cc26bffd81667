#pragma once
// Raw printing through CUPS: the installed printers are CUPS destinations, and a raw job carries
// the bytes to the printer unchanged (a kitchen ticket is GBK text for the printer itself).
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::shoplink::store {

// A printing failure, with one of the messages "打开打印机失败 <printer>", "打印失败 <printer>
// <code>" or "打印打印机失败 <printer> <code>" (code: the CUPS status).
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends `data` as one raw job to the destination named `printerName` ("name" or
// "name/instance"); an empty name means the default destination. Throws PrintError.
void PrintRaw(std::string_view data, std::string_view printerName);

// The names of the CUPS destinations ("name" or "name/instance"), the default one first; empty
// when there are none or the CUPS server cannot be reached.
std::vector<std::string> InstalledPrinters();

// The default destination's name; empty when there is none.
std::string DefaultPrinter();

}  // namespace orvanta::shoplink::store
