#include "app/program.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include "app/main_menu.h"
#include "kept/run_time_errors.h"
#include "platform/glyphs.h"
#include "platform/memory.h"
#include "platform/terminal.h"

namespace zantor::app {

Ending EndingOf(const platform::PlannedEnd& end) {
  Ending e{end.exitCode, {}};
  for (const std::string& line : end.lines) e.text += line + "\r\n";
  return e;
}

Ending EndingOf(const platform::RunTimeError& error) {
  Ending e{error.code, kept::ErrorReport(error.code, error.segment, error.offset)};
  if (!error.detail.empty()) e.text += error.detail + "\r\n";
  return e;
}

int Main(formats::HostDrives drives) {
  // Under a file-size limit a write that goes past it fails like a full
  // disk, and the save says so, instead of the signal ending the program
  // with the terminal left raw.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::PrepareHeap();
  Ending ending;
  bool screenUp = false;
  try {
    auto terminal = platform::TerminalBackend::Start();
    screenUp = true;
    platform::Machine machine(*terminal);
    App app(machine, std::move(drives));
    RunMainMenu(app);
  } catch (const platform::PlannedEnd& end) {
    ending = EndingOf(end);
  } catch (const platform::RunTimeError& error) {
    ending = EndingOf(error);
  } catch (const std::bad_alloc&) {
    ending = EndingOf(platform::RunTimeError{kept::errc::HeapOverflow, 0, 0});
  } catch (const std::out_of_range&) {
    ending = EndingOf(platform::RunTimeError{kept::errc::RangeCheck, 0, 0});
  } catch (...) {
    ending = EndingOf(platform::RunTimeError{255, 0, 0});
  }
  // The terminal first, then the text on the normal screen, in the
  // terminal's own encoding.
  platform::RestoreTerminal();
  if (!ending.text.empty()) {
    std::string out = platform::NormalScreenText(ending.text);
    FILE* to = stdout;
    if (!screenUp) {
      // An end before the screen was up is an error message of the command:
      // standard error, with this system's line ends.
      to = stderr;
      for (size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
    }
    std::fwrite(out.data(), 1, out.size(), to);
    std::fflush(to);
  }
  return ending.exitCode;
}

int UnexpectedEnd(std::exception_ptr error, std::ostream& err) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
      err << "zantor: out of memory\n";
    } catch (const std::exception& e) {
      err << "zantor: " << e.what() << "\n";
    } catch (const platform::RunTimeError& e) {
      err << "zantor: " << (e.detail.empty() ? kept::ErrorText(e.code) : e.detail) << "\n";
    } catch (...) {
      err << "zantor: unexpected error\n";
    }
    err << std::flush;
  } catch (...) {
  }
  return 2;
}

}  // namespace zantor::app
