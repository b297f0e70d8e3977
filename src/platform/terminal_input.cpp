// The terminal backend's input: bytes from the terminal through the decoder,
// waits that a signal or a change of size cuts short, and the clock.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/errors.h"
#include "platform/terminal_impl.h"

namespace zantor::platform::term {

uint64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

std::optional<InputEvent> TerminalImpl::TakeEvent() {
  if (tooSmall_) {
    decoder_.DropAll();
    return std::nullopt;
  }
  while (auto e = decoder_.Next()) {
    if (e->type == InputEvent::Type::Mouse) {
      MouseEvent& m = e->mouse;
      if (!Screen::OnScreen(m.x, m.y)) {
        // Beside the picture: a press means nothing there, but a drag or a
        // release belongs to what began on it.
        bool keep = m.action == MouseAction::Move || m.action == MouseAction::LeftUp ||
                    m.action == MouseAction::RightUp || m.action == MouseAction::MiddleUp;
        if (!keep) continue;
        m.x = std::clamp(m.x, 1, ScreenCols);
        m.y = std::clamp(m.y, 1, ScreenRows);
      }
    }
    return e;
  }
  return std::nullopt;
}

void TerminalImpl::ReadInput() {
  char buf[512];
  ssize_t n = read(gTtyIn, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), MonotonicMs());
    // While the terminal is too small nobody can see what a key would act
    // on: what is typed then is dropped at once, not kept for when the
    // picture is back.
    if (tooSmall_) decoder_.DropAll();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    gEndSignal = SIGHUP;  // the terminal has gone away
  }
}

std::optional<InputEvent> TerminalImpl::Poll(int timeoutMs) {
  const uint64_t end = MonotonicMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
  bool waited = false;
  for (;;) {
    if (int sig = gEndSignal) {
      gEndSignal = 0;
      throw PlannedEnd{128 + sig, {}};
    }
    HandleJobSignals();
    HandleResize();
    uint64_t now = MonotonicMs();
    decoder_.Timeout(now);
    if (auto e = TakeEvent()) return e;

    int wait = -1;
    if (timeoutMs >= 0) {
      if (now >= end && waited) return std::nullopt;
      wait = now >= end ? 0 : static_cast<int>(end - now);
    }
    if (auto due = decoder_.Deadline()) {
      int d = *due > now ? static_cast<int>(*due - now) : 0;
      wait = wait < 0 ? d : std::min(wait, d);
    }
    struct pollfd fds[2] = {{gTtyIn, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    int r = poll(fds, gWakeRead >= 0 ? 2 : 1, wait);
    waited = true;
    if (r <= 0) continue;
    if (gWakeRead >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(gWakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & POLLIN)
      ReadInput();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
      gEndSignal = SIGHUP;
  }
}

void TerminalImpl::Sleep(int ms) {
  if (ms <= 0) return;
  struct timespec req{ms / 1000, (ms % 1000) * 1000000L}, rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

}  // namespace zantor::platform::term
