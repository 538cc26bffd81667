/*
 * Finds CUPS destinations by name and sends bytes to them as raw jobs. Destinations from
 * cupsGetNamedDest are held in DestPtr, which frees them with cupsFreeDests. PrintRaw creates a
 * job, opens one raw document, writes the data and finishes the document, cancelling the job on
 * any failure.
 */
#include "shoplink/store/raw_printer.h"

#include <cups/cups.h>

#include <memory>

namespace orvanta::shoplink::store {

namespace {

std::string DestName(const cups_dest_t& dest) {
  std::string name = dest.name ? dest.name : "";
  // The instance follows a slash, the form FindDest splits again: queue "bar" with instance "wide"
  // gives "bar/wide".
  if (dest.instance) name += std::string("/") + dest.instance;
  return name;
}

struct FreeDest {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, FreeDest>;

// The destination of a name (an empty one: the default), or null.
DestPtr FindDest(std::string_view printerName) {
  // A null name asks CUPS for the default destination.
  if (printerName.empty()) return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
  std::string name(printerName);
  std::string instance;
  if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
    instance = name.substr(slash + 1);
    name.resize(slash);
  }
  return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                  instance.empty() ? nullptr : instance.c_str()));
}

// The status comes from cupsLastError, so the message must be built right after the failing call
// and before cupsCancelJob2 replaces the status.
std::string WithCode(const char* what, const std::string& printer) {
  return std::string(what) + " " + printer + " " +
         std::to_string(static_cast<int>(cupsLastError()));
}

}  // namespace

void PrintRaw(std::string_view data, std::string_view printerName) {
  const DestPtr dest = FindDest(printerName);
  if (!dest) throw PrintError("打开打印机失败 " + std::string(printerName));
  const std::string printer = DestName(*dest);
  const char* queue = dest->name;

  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, "", dest->num_options, dest->options);
  if (job == 0) throw PrintError(WithCode("打印失败", printer));
  // The final 1 marks this as the job's last document.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, "", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string message = WithCode("打印失败", printer);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
    throw PrintError(message);
  }
  // Empty data makes no write call and counts as written.
  const bool written = data.empty() || cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(),
                                                            data.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished even when the write failed, before the job is cancelled.
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) == IPP_STATUS_OK;
  if (!written || !finished) {
    const std::string message = WithCode("打印打印机失败", printer);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
    throw PrintError(message);
  }
}

std::vector<std::string> InstalledPrinters() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string name = DestName(dests[i]);
    // The default destination moves to the front; the others keep CUPS's order.
    if (dests[i].is_default) {
      names.insert(names.begin(), name);
    } else {
      names.push_back(name);
    }
  }
  cupsFreeDests(count, dests);
  return names;
}

std::string DefaultPrinter() {
  const DestPtr dest = FindDest({});
  return dest ? DestName(*dest) : std::string();
}

}  // namespace orvanta::shoplink::store
