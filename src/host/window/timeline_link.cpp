/*
 * Moves messages between forks of one program as raw structs, each with at most one descriptor
 * attached, and makes the memory those processes share. Only the text in use is sent, and the
 * receiver works out its length from the bytes that came, so the sockets must keep message
 * boundaries, as SOCK_SEQPACKET does. Larger data goes in a memory file whose descriptor travels
 * with the message.
 */
#include "host/window/timeline_link.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <new>

void TimelineMessage::SetText(const std::string& t) {
  // Text beyond the array's 16384 bytes is cut off.
  length = static_cast<uint32_t>(std::min(t.size(), sizeof text));
  std::memcpy(text, t.data(), length);
}

bool SendMessage(int fd, const TimelineMessage& message, int passFd) {
  // The fields before text take 20 bytes, so a 5-byte text makes a 25-byte message.
  const size_t size = offsetof(TimelineMessage, text) + message.length;
  iovec data{const_cast<TimelineMessage*>(&message), size};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  char control[CMSG_SPACE(sizeof(int))] = {};
  if (passFd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* slot = CMSG_FIRSTHDR(&header);
    slot->cmsg_level = SOL_SOCKET;
    slot->cmsg_type = SCM_RIGHTS;
    slot->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(slot), &passFd, sizeof passFd);
  }
  ssize_t sent;
  // Without MSG_NOSIGNAL, a peer that is gone would raise SIGPIPE instead of an error.
  do sent = sendmsg(fd, &header, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(size);
}

bool SendMessageWithBytes(int fd, const TimelineMessage& message, const std::vector<uint8_t>& bytes) {
  const int file = memfd_create("unchained", MFD_CLOEXEC);
  if (file < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool sent = written == bytes.size() && SendMessage(fd, message, file);
  // The message in flight holds its own reference to the file.
  close(file);
  return sent;
}

std::vector<uint8_t> TakePassedBytes(int passedFd) {
  std::vector<uint8_t> bytes;
  struct stat status{};
  if (passedFd < 0) return bytes;
  if (fstat(passedFd, &status) == 0 && status.st_size > 0) {
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      // The file offset is shared with the sender and stands at the end after its writes, so a
      // plain read would get nothing.
      const ssize_t n = pread(passedFd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A partial read gives no bytes rather than a tail of zeros.
    if (got != bytes.size()) bytes.clear();
  }
  close(passedFd);
  return bytes;
}

bool ReceiveMessage(int fd, TimelineMessage* message, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  iovec data{message, sizeof *message};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  char control[CMSG_SPACE(sizeof(int))] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got;
  do got = recvmsg(fd, &header, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  // A hang-up also wakes poll; recvmsg then returns 0, which ends here.
  if (got < static_cast<ssize_t>(offsetof(TimelineMessage, text))) return false;
  // The number that came in the struct means nothing in this process; only the control data gives
  // a usable descriptor.
  message->passedFd = -1;
  const cmsghdr* slot = CMSG_FIRSTHDR(&header);
  if (slot != nullptr && slot->cmsg_type == SCM_RIGHTS) std::memcpy(&message->passedFd, CMSG_DATA(slot), sizeof(int));
  message->length = static_cast<uint32_t>(got - static_cast<ssize_t>(offsetof(TimelineMessage, text)));
  return true;
}

void AwaitHangUp(int fd, int timeoutMs) {
  shutdown(fd, SHUT_WR);
  // A negative timeout returns at once here, unlike in ReceiveMessage.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  TimelineMessage ignored;
  for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
    // The added millisecond makes up for rounding down: 0.4 ms left waits 1, not 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    if (!ReceiveMessage(fd, &ignored, static_cast<int>(left))) return;
    if (ignored.passedFd >= 0) close(ignored.passedFd);
  }
}

TimelineShared* TimelineShared::Create() {
  // Only processes forked after this call inherit the mapping.
  void* memory = mmap(nullptr, sizeof(TimelineShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  auto* shared = new (memory) TimelineShared{};
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A mutex serves the threads of a single process unless told otherwise.
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutex_init(&shared->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return shared;
}
