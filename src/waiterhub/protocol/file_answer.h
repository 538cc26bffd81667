#pragma once
// The answer of a file download as it goes out: the head built in memory (the bytes the
// protocol changes, scrambled for some devices; may be empty), then the rest of the file as it is
// stored, sent from the open file without being read into memory.
#include <cstdint>
#include <string>

#include "platform/open_file.h"

namespace orvanta::waiterhub::protocol {

struct FileAnswer {
  std::string head;
  platform::OpenFile file;
  std::uint64_t bodyOffset = 0;  // where the file's part begins: the bytes the head replaces

  std::uint64_t BodyLength() const {
    return file.Size() > bodyOffset ? file.Size() - bodyOffset : 0;
  }
  std::uint64_t Size() const { return head.size() + BodyLength(); }
};

}  // namespace orvanta::waiterhub::protocol
