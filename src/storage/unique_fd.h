// An open descriptor that closes itself.
#pragma once

namespace zantor::storage {

// An open descriptor, closed when it goes; -1 holds none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Closes the one held, then holds Fd.
  void Reset(int fd = -1) noexcept;
  // Gives the descriptor up without closing it (to close it checked).
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace zantor::storage
