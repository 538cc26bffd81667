/*
 * Non-blocking send helpers for downloads. SendHead writes the in-memory head with MSG_MORE, then
 * SendFileBody streams the file with sendfile in bounded steps. Both pick up from the caller's
 * counters after kWouldBlock.
 */
#include "waiterhub/gateway/file_sending.h"

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace orvanta::waiterhub::gateway {

FileSendState SendHead(int socketFd, std::string_view head, std::size_t& sent) {
  while (sent < head.size()) {
    const ssize_t n = ::send(socketFd, head.data() + sent, head.size() - sent,
                             MSG_MORE | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return FileSendState::kWouldBlock;
      return FileSendState::kFailed;
    }
    sent += std::size_t(n);
  }
  return FileSendState::kDone;
}

FileSendState SendFileBody(int socketFd, int fileFd, FileSendProgress& progress,
                           std::size_t stepBytes) {
  std::size_t sent = 0;
  while (progress.left > 0) {
    // Example: with stepBytes at 4 MiB and 10 MiB left, it returns kWouldBlock after 4 MiB even
    // though the socket may still take more, and progress points at the next byte.
    if (sent >= stepBytes) return FileSendState::kWouldBlock;
    off_t offset = static_cast<off_t>(progress.offset);
    const std::size_t want = std::size_t(std::min<std::uint64_t>(progress.left, stepBytes - sent));
    const ssize_t n = ::sendfile(socketFd, fileFd, &offset, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return FileSendState::kWouldBlock;
      return FileSendState::kFailed;
    }
    // sendfile returning zero while bytes are still owed means the file ended before its recorded
    // length.
    if (n == 0) return FileSendState::kShrunk;
    progress.offset += std::uint64_t(n);
    progress.left -= std::uint64_t(n);
    sent += std::size_t(n);
  }
  return FileSendState::kDone;
}

}  // namespace orvanta::waiterhub::gateway
