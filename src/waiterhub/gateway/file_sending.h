#pragma once
// The part of a download sent as the file stores it goes from the file to the socket in the
// kernel (sendfile), a bounded piece at a time, so that no answer is held in memory however large
// its file. The socket is non-blocking; the caller waits for it to take more.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvanta::waiterhub::gateway {

// The bytes one step sends at most, so that other connections get their turn between steps.
inline constexpr std::size_t kFileSendStepBytes = std::size_t{4} << 20;

enum class FileSendState {
  kDone,        // every byte was sent
  kWouldBlock,  // the socket takes no more now: wait until it is writable
  kShrunk,      // the file ended before its length (cut while sent): the answer cannot be whole
  kFailed,      // the socket or the file failed (the device went away)
};

struct FileSendProgress {
  std::uint64_t offset = 0;  // the next byte of the file to send
  std::uint64_t left = 0;    // bytes still to send
};

// Sends what is left of a download's head (built in memory) from `sent` on, telling the kernel
// that the file's part follows, so that both leave in full segments. kDone once it is all out.
FileSendState SendHead(int socketFd, std::string_view head, std::size_t& sent);

// Sends from `fileFd` at `progress.offset` to `socketFd` until done, the socket is full or
// `stepBytes` went out; `progress` follows what was sent.
FileSendState SendFileBody(int socketFd, int fileFd, FileSendProgress& progress,
                           std::size_t stepBytes = kFileSendStepBytes);

}  // namespace orvanta::waiterhub::gateway
