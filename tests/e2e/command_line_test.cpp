// The real program's options, each with its exit code and what it prints on
// standard output and standard error. None of them needs a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "e2e/as_nobody.h"
#include "e2e/group_change.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

struct Result {
  int code = -1;
  std::string out, err;  // out: its first megabyte
  size_t lines = 0;      // line ends on standard output
  std::string last;      // its last line, without the line end
};

struct RunOptions {
  std::vector<std::string> command;  // runs the program instead of ZANTOR_BINARY (env, setpriv ...)
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t fileSize = RLIM_INFINITY;  // bytes a file may grow to (ulimit -f)
  bool outputClosed = false;        // standard output a pipe whose reader has gone (as into "| true")
};

// Runs the program with these arguments in dir, standard input from
// /dev/null, and collects both outputs. The drive map's variables are only
// there when the command sets them (env ZANTOR_DRIVES=...).
Result RunZantor(const std::vector<std::string>& args, const std::string& dir, const RunOptions& options = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> command = options.command;
  if (command.empty()) command = {ZANTOR_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("ZANTOR_DRIVES");
    unsetenv("ZANTOR_DOSBOX_CONF");
    // The signal as a shell leaves it, whatever the test runner's is.
    signal(SIGPIPE, SIG_DFL);
    int gone[2];
    if (options.outputClosed && (pipe(gone) != 0 || close(gone[0]) != 0 || dup2(gone[1], 1) < 0)) _exit(127);
    const rlimit limit{options.addressSpace, options.addressSpace};
    if (options.addressSpace != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    const rlimit fileSize{options.fileSize, options.fileSize};
    if (options.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Result r;
  std::string line;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else if (i == 1) {
        r.err.append(buf, static_cast<size_t>(n));
      } else {
        if (r.out.size() < (1u << 20)) r.out.append(buf, static_cast<size_t>(n));
        for (ssize_t k = 0; k < n; ++k) {
          if (buf[k] != '\n') {
            line += buf[k];
            continue;
          }
          ++r.lines;
          r.last.swap(line);
          line.clear();
        }
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-cli-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    std::filesystem::create_directory(dir_ + "/host");
    std::string demo = std::string(ZANTOR_DEMO_TOOL) + " " + dir_ + "/host >/dev/null";
    ASSERT_EQ(std::system(demo.c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

const char* const TryHelp = "Try 'zantor --help' for more information.\n";

TEST_F(CommandLine, EveryOptionAndItsExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string outStart;  // what standard output begins with
    std::string err;       // all of standard error
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: zantor [-C DIR]", ""},
      {{"-h"}, 0, "Usage: zantor [-C DIR]", ""},
      {{"--check", "--help"}, 0, "Usage: zantor", ""},  // help ends the reading of options
      {{"--version"}, 0, "zantor 1.0\n", ""},
      {{"-V"}, 0, "zantor 1.0\n", ""},
      {{"-C", "host", "--list=files"}, 0, "record\tname\tgroups\tallGroups\tlevel\tflags\t", ""},
      {{"--directory=host", "--list", "messages"}, 0, "record\tname\tgroups\tallGroups\tmsgKind\t", ""},
      {{"-Chost", "--list=messages", "--format=json"}, 0, "[\n{\"record\": 1, \"name\": ", ""},
      {{"-C", "host", "--check"}, 1, "warning: FILECFG.PRO: record 37: name has no zero byte\n", ""},
      {{"--list=files"}, 2, "", "zantor: no FILECFG.PRO in this directory\n"},
      {{"--check"}, 1, "warning: no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory\n", ""},
      {{"-C", "missing", "--check"}, 2, "", "zantor: cannot enter 'missing': No such file or directory\n"},
      {{"--x"}, 2, "", std::string("zantor: unrecognized option '--x'\n") + TryHelp},
      {{"-q"}, 2, "", std::string("zantor: invalid option -- 'q'\n") + TryHelp},
      {{"stray"}, 2, "", std::string("zantor: unexpected argument 'stray'\n") + TryHelp},
      {{"-C"}, 2, "", std::string("zantor: option requires an argument -- 'C'\n") + TryHelp},
      {{"--list"}, 2, "", std::string("zantor: option '--list' requires an argument\n") + TryHelp},
      {{"--version=2"}, 2, "", std::string("zantor: option '--version' doesn't allow an argument\n") + TryHelp},
      {{"--list=all"}, 2, "",
       std::string("zantor: invalid argument 'all' for '--list'\nValid arguments are: 'files', 'messages'.\n") +
           TryHelp},
      {{"--list=files", "--format=xml"}, 2, "",
       std::string("zantor: invalid argument 'xml' for '--format'\nValid arguments are: 'text', 'json'.\n") +
           TryHelp},
      {{"--format=json"}, 2, "", std::string("zantor: --format goes with --list\n") + TryHelp},
      {{"--list=files", "--check"}, 2, "", std::string("zantor: --list and --check cannot be used together\n") + TryHelp},
      {{"--apply=files"}, 2, "",
       std::string("zantor: --apply needs the JSON file to apply (- for standard input)\n") + TryHelp},
      {{"--apply=areas", "x.json"}, 2, "",
       std::string("zantor: invalid argument 'areas' for '--apply'\nValid arguments are: 'files', 'messages'.\n") +
           TryHelp},
      {{"--apply=files", "a.json", "b.json"}, 2, "", std::string("zantor: unexpected argument 'b.json'\n") + TryHelp},
      {{"--check", "--apply=files", "-"}, 2, "", std::string("zantor: --check and --apply cannot be used together\n") + TryHelp},
      {{"--apply=files", "--format=json", "-"}, 2, "", std::string("zantor: --format goes with --list\n") + TryHelp},
      {{"--dry-run"}, 2, "", std::string("zantor: --dry-run goes with --apply or --import\n") + TryHelp},
      {{"--import=files"}, 2, "",
       std::string("zantor: --import needs the network's list to import (- for standard input)\n") + TryHelp},
      {{"--import=echoes", "x.na"}, 2, "",
       std::string("zantor: invalid argument 'echoes' for '--import'\nValid arguments are: 'files', 'messages'.\n") +
           TryHelp},
      {{"--import=files", "--apply=files", "x.json"}, 2, "",
       std::string("zantor: --apply and --import cannot be used together\n") + TryHelp},
      {{"--import=files", "a.na", "b.na"}, 2, "", std::string("zantor: unexpected argument 'b.na'\n") + TryHelp},
      {{"--like=14"}, 2, "", std::string("zantor: --like goes with --import\n") + TryHelp},
      {{"--import=files", "--like=0", "x.na"}, 2, "",
       std::string("zantor: invalid argument '0' for '--like'\nA record number is wanted (from 1).\n") + TryHelp},
      {{"--import=files", "missing.na"}, 2, "", "zantor: missing.na: No such file or directory\n"},
      // The list is read before -C is entered, and before the area file is looked for.
      {{"--import=files", "host"}, 2, "", "zantor: host: a directory, not a regular file\n"},
      {{"-C", "host", "--import=messages", "-"}, 0, "not in standard input: ", ""},
      {{"--drives=C/x", "--check"}, 2, "",
       std::string("zantor: --drives: entry 1 (C/x): not a drive letter, '=' and a directory\n") + TryHelp},
      {{"--export=xml"}, 2, "",
       std::string("zantor: invalid argument 'xml' for '--export'\nValid arguments are: 'na', 'areas.bbs', "
                   "'fidoconfig'.\n") + TryHelp},
      {{"--export=na", "--link=21:1/1"}, 2, "",
       std::string("zantor: --link goes with --export=areas.bbs or --export=fidoconfig\n") + TryHelp},
      {{"--export=areas.bbs", "--link=nowhere"}, 2, "",
       std::string("zantor: invalid argument 'nowhere' for '--link'\nAn address is [zone:]net/node[.point][@domain], "
                   "such as 21:1/100.\n") + TryHelp},
      {{"--check", "--make-dirs"}, 2, "", std::string("zantor: --check and --make-dirs cannot be used together\n") + TryHelp},
      {{"--export=na", "--list=files"}, 2, "", std::string("zantor: --list and --export cannot be used together\n") + TryHelp},
      {{"--export=na", "--import=files", "x.na"}, 2, "",
       std::string("zantor: --import and --export cannot be used together\n") + TryHelp},
      {{"-C", "host", "--make-dirs"}, 2, "",
       "zantor: --make-dirs needs a drive map: --drives, ZANTOR_DRIVES or ZANTOR_DOSBOX_CONF\n"},
      // The demo host's tags with blanks and a slash are left out, each named.
      {{"-C", "host", "--export=na"}, 1, "NETMAIL               Netmail\n",
       "zantor: MESSAGES.PB: record 44: NEW.USERS:.ASK.ANYTHING.HERE,.NO.QUESTION.IS.TOO.SMALL: the tag has characters "
       "the format reads differently; left out\n"
       "zantor: MESSAGES.PB: record 48: OS/2.USERS: the tag has characters the format reads differently; left out\n"},
      {{"--apply=files", "missing.json"}, 2, "", "zantor: cannot open 'missing.json': No such file or directory\n"},
      // The JSON from standard input, here /dev/null: empty.
      {{"-C", "host", "--apply=files", "-"}, 1, "",
       "zantor: standard input:1:1: no JSON: the input is empty\nzantor: 1 finding; FILECFG.PRO was not written\n"},
      // Without options the program needs a terminal; the refusal is an
      // error message, on standard error with a plain line end.
      {{}, 1, "", "ZANTOR must be run on a terminal.\n"},
      {{"-C", "host"}, 1, "", "ZANTOR must be run on a terminal.\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE("zantor" + shown);
    Result r = RunZantor(c.args, dir_);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    if (c.outStart.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
  }
  // Output that cannot be written is a failure, not a success.
  if (std::filesystem::exists("/dev/full")) {
    for (const char* args : {"--version", "-C host --list=files", "-C host --check"}) {
      SCOPED_TRACE(args);
      std::string cmd = "cd " + dir_ + " && " + ZANTOR_BINARY + " " + args + " >/dev/full 2>err";
      int status = std::system(cmd.c_str());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
      std::ifstream f(dir_ + "/err");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "zantor: write error\n");
    }
    // An --apply that wrote says so, or it would be run again.
    auto text = [](const std::string& path) {
      std::ifstream f(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string before = text(dir_ + "/host/FILECFG.PRO");
    std::ofstream(dir_ + "/change.json") << R"([{"record": 1, "level": 77}])";
    std::string cmd = "cd " + dir_ + " && " + ZANTOR_BINARY + " -C host --apply=files change.json >/dev/full 2>err";
    int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(text(dir_ + "/err"), "zantor: write error\nzantor: the area file holds the changes all the same\n");
    EXPECT_NE(text(dir_ + "/host/FILECFG.PRO"), before);
  }
}

// -C is where everything happens: a listing from elsewhere equals the one
// made in the host directory itself, and --check there writes nothing.
TEST_F(CommandLine, DirectoryIsTheHostsAndCheckWritesNothing) {
  const std::string host = dir_ + "/host";
  Result here = RunZantor({"--list=files"}, host);
  Result there = RunZantor({"-C", host, "--list=files"}, "/");
  EXPECT_EQ(here.code, 0);
  EXPECT_EQ(there.out, here.out);
  EXPECT_EQ(std::count(here.out.begin(), here.out.end(), '\n'), 41);  // the header and 40 areas

  auto snapshot = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& e : std::filesystem::directory_iterator(host)) {
      std::ifstream f(e.path(), std::ios::binary);
      struct stat st;
      stat(e.path().c_str(), &st);
      files.emplace_back(e.path().filename().string() + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec),
                         std::string(std::istreambuf_iterator<char>(f), {}));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  auto before = snapshot();
  EXPECT_EQ(RunZantor({"--check"}, host).code, 1);
  EXPECT_EQ(RunZantor({"--list=messages", "--format=json"}, host).code, 0);
  EXPECT_EQ(snapshot(), before);
}

// A file of any size is read record by record: 300 MB sparse area files
// and AKA.PRO are checked and listed whole under an address-space limit
// of 500 MB.
TEST_F(CommandLine, LargeFilesAreReadInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer, whose shadow memory alone is larger";
#endif
  const std::string big = dir_ + "/big";
  std::filesystem::create_directory(big);
  for (const char* name : {"FILECFG.PRO", "MESSAGES.PB", "AKA.PRO"}) {
    std::ofstream(big + "/" + name).close();
    std::filesystem::resize_file(big + "/" + name, 300u << 20);
  }
  RunOptions limited;
  limited.addressSpace = 500u << 20;
  // 314,572,800 bytes: 1,182,604 records of 266 bytes and 136 bytes, or
  // 629,145 records of 500 bytes and 300 bytes; every record a free slot.
  Result check = RunZantor({"--check"}, big, limited);
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.out,
            "note: FILECFG.PRO: 1182604 empty slots (records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)\n"
            "error: FILECFG.PRO: 136 bytes after the last whole record of 266 bytes\n"
            "note: MESSAGES.PB: 629145 empty slots (records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)\n"
            "error: MESSAGES.PB: 629145 areas, but areaNumber has 16 bits: the host can number 65535, and no save "
            "gives areas 65536 to 629145 numbers of their own\n"
            "error: MESSAGES.PB: 300 bytes after the last whole record of 500 bytes\n");

  Result files = RunZantor({"--list=files"}, big, limited);
  EXPECT_EQ(files.code, 1);
  EXPECT_EQ(files.err, "zantor: FILECFG.PRO: 136 bytes after the last whole record of 266 bytes (not listed)\n");
  EXPECT_EQ(files.lines, 1182605u);  // the header and every record
  EXPECT_EQ(files.last, "1182604\t\t0,0,0,0\tno\t0\t--------------------------------\t\t\tno\tno\tno\t0\t0");

  Result messages = RunZantor({"--list=messages", "--format=json"}, big, limited);
  EXPECT_EQ(messages.code, 1);
  EXPECT_EQ(messages.err, "zantor: MESSAGES.PB: 300 bytes after the last whole record of 500 bytes (not listed)\n");
  EXPECT_EQ(messages.lines, 629147u);  // [, every record, ]
  EXPECT_EQ(messages.last, "]");
  EXPECT_EQ(messages.out.substr(0, 48), "[\n{\"record\": 1, \"name\": \"\", \"groups\": [0,0,0,0],");
  EXPECT_NE(messages.out.find("\"akaIndex\": 0, \"aka\": \"0:0/0.0\""), std::string::npos);
}

// One name per file, as the desktop has it: two spellings of an area file
// are both named on standard error, exit 2, and --check still checks the
// other files.
TEST_F(CommandLine, TwoSpellingsOfAnAreaFileAreRefused) {
  const std::string host = dir_ + "/host";
  std::filesystem::copy_file(host + "/FILECFG.PRO", host + "/filecfg.pro");
  const std::string two =
      "zantor: FILECFG.PRO and filecfg.pro are both in this directory; one of them must be removed\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list=files"}, {"--list=files", "--format=json"}}) {
    Result r = RunZantor(args, host);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, two);
  }
  Result check = RunZantor({"--check"}, host);
  EXPECT_EQ(check.code, 2);
  EXPECT_EQ(check.err, two);
  EXPECT_EQ(check.out.find("FILECFG"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("MESSAGES.PB: record 59"), std::string::npos) << check.out;
}

// A directory that may be entered but not listed (mode 0111): the program
// cannot tell which spellings are there, and says so (and --apply writes
// nothing).
TEST_F(CommandLine, ADirectoryThatCannotBeListedIsSaid) {
  RunOptions options;
  AsNobody nobody;
  if (geteuid() == 0) {
    // Root lists any directory: the program runs as nobody.
    nobody = PrepareAsNobody(dir_, dir_);
    if (!nobody.skip.empty()) GTEST_SKIP() << nobody.skip;
    options.command = nobody.command;
  }
  const std::string host = dir_ + "/host";
  ASSERT_EQ(chmod(host.c_str(), 0111), 0);
  for (const std::vector<std::string>& what : std::vector<std::vector<std::string>>{
           {"--list=files"}, {"--list=messages"}, {"--check"}, {"--apply=files", "-"}}) {
    SCOPED_TRACE(what.front());
    std::vector<std::string> args = {"-C", "host"};
    args.insert(args.end(), what.begin(), what.end());
    Result r = RunZantor(args, dir_, options);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zantor: cannot list this directory: Permission denied\n");
  }
  ASSERT_EQ(chmod(host.c_str(), 0755), 0);
  EXPECT_EQ(SanitizerReports(nobody), "");
}

// Every file of a directory with its inode, time and bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st;
    stat(e.path().c_str(), &st);
    std::ifstream f(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                          std::to_string(st.st_mtim.tv_nsec) + " " +
                                          std::string(std::istreambuf_iterator<char>(f), {});
  }
  return files;
}

// A shell command line run in dir, "$0" being the program.
Result RunShell(const std::string& script, const std::string& dir) {
  RunOptions shell;
  shell.command = {"/bin/sh", "-c", script, ZANTOR_BINARY};
  return RunZantor({}, dir, shell);
}

// Under a file-size limit smaller than the area file (a full disk, as far
// as the program can tell) --apply says so and leaves the file, its backup
// and the directory as they were; a listing into a file says "write error".
// Neither is ended by SIGXFSZ.
TEST_F(CommandLine, AFileSizeLimitIsSaidAndNothingIsLost) {
  const std::string host = dir_ + "/host";
  std::filesystem::copy_file(host + "/FILECFG.PRO", host + "/FILECFG.QZB");
  std::ofstream(dir_ + "/change.json") << R"([{"record": 1, "name": "Changed"}])";
  const auto before = Snapshot(host);
  RunOptions limited;
  limited.fileSize = 8192;  // FILECFG.PRO is 10,640 bytes
  Result r = RunZantor({"-C", "host", "--apply=files", "change.json"}, dir_, limited);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zantor: FILECFG.PRO: File too large; FILECFG.PRO was not written\n");
  EXPECT_EQ(Snapshot(host), before);

  limited.fileSize = 1024;  // the listing is some 5,000 bytes
  limited.command = {"/bin/sh", "-c", "\"$0\" -C host --list=files > listed", ZANTOR_BINARY};
  Result list = RunZantor({}, dir_, limited);
  EXPECT_EQ(list.code, 2);
  EXPECT_EQ(list.err, "zantor: write error\n");
}

// An --apply whose output goes to a pipe nobody reads any more (into a
// program that has ended) is not ended by SIGPIPE: it says on standard
// error that the file holds the changes, or it would be run again and add
// its areas twice.
TEST_F(CommandLine, AnApplyIntoAClosedPipeSaysItWrote) {
  const std::string host = dir_ + "/host";
  std::ofstream(dir_ + "/add.json") << R"([{"like": 1, "name": "Added once"}])";
  RunOptions closed;
  closed.outputClosed = true;
  Result r = RunZantor({"-C", "host", "--apply=files", "add.json"}, dir_, closed);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zantor: write error\nzantor: the area file holds the changes all the same\n");
  EXPECT_EQ(RunZantor({"--list=files"}, host).last.substr(0, 14), "41\tAdded once\t");
}

// What --list prints, piped into --apply, changes nothing and writes
// nothing, in either format's shape of the files of the demo host (a name
// without its zero byte among them).
TEST_F(CommandLine, TheListingPipedIntoApplyChangesNothing) {
  const std::string host = dir_ + "/host";
  const auto before = Snapshot(host);
  for (const char* kind : {"files", "messages"}) {
    SCOPED_TRACE(kind);
    Result r = RunShell(std::string("\"$0\" --list=") + kind + " --format=json | \"$0\" --apply=" + kind + " -", host);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(kind[0] == 'f' ? "FILECFG.PRO" : "MESSAGES.PB") +
                         ": 0 records changed, 0 added; nothing was written\n");
  }
  EXPECT_EQ(Snapshot(host), before);
}

// The message areas of a listing from Line 1 (the header) on.
std::vector<std::string> ListedLines(const std::string& host) {
  Result listed = RunZantor({"--list=messages"}, host);
  std::vector<std::string> lines;
  std::istringstream in(listed.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The three echo areas of the guides' examples as the demo host lists them
// once added after its 60 areas: the name, the kind, the path, replies in
// itself (as area 14, which they copy), the tag and the QWK name.
void ExpectTheGuidesEchoAreas(const std::string& host) {
  const std::vector<std::string> lines = ListedLines(host);
  ASSERT_EQ(lines.size(), 64u);  // the header, 60 areas and the three new ones
  const std::string names[] = {"Linux users' chat", "The Amiga \"classic\" corner", "Ham radio f\xC3\xBCr alle"};
  const std::string tags[] = {"LINUX", "AMIGA", "HAMRADIO"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(tags[i]);
    const std::string& line = lines[61 + i];
    EXPECT_EQ(line.substr(0, line.find('\t', 3)), std::to_string(61 + i) + "\t" + names[i]);
    EXPECT_NE(line.find("\tEchoMail\t"), std::string::npos) << line;
    EXPECT_NE(line.find("\tD:\\SQUISH\\" + tags[i] + "\\\t"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("\t" + std::to_string(61 + i) + "\t" + tags[i] + "\t" + tags[i])) << line;
  }
}

// The user guide's example of --apply: three echo areas added as copies of
// area 14; the JSON is named from where the command is given, before -C.
TEST_F(CommandLine, ApplyAddsTheEchoAreasOfTheGuide) {
  const std::string host = dir_ + "/host";
  std::ofstream(dir_ + "/echoes.json")
      << "[\n"
         R"({"like": 14, "name": "Linux users' chat", "echoTag": "LINUX", "qwkName": "LINUX", "path": "D:\\SQUISH\\LINUX\\"},)"
         "\n"
         R"({"like": 14, "name": "The Amiga \"classic\" corner", "echoTag": "AMIGA", "qwkName": "AMIGA", "path": "D:\\SQUISH\\AMIGA\\"},)"
         "\n"
         R"({"like": 14, "name": "Ham radio f)" "\xC3\xBC" R"(r alle", "echoTag": "HAMRADIO", "qwkName": "HAMRADIO", "path": "D:\\SQUISH\\HAMRADIO\\"})"
         "\n]\n";
  const auto before = Snapshot(host);
  Result dry = RunZantor({"-C", "host", "--apply=messages", "--dry-run", "echoes.json"}, dir_);
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(dry.last, "MESSAGES.PB: 0 records changed, 3 added; a dry run, nothing was written");
  EXPECT_NE(dry.out.find("62\tname\t\tThe Amiga \"classic\" corner\n"), std::string::npos) << dry.out;
  EXPECT_EQ(Snapshot(host), before);

  Result r = RunZantor({"-C", "host", "--apply=messages", "echoes.json"}, dir_);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "MESSAGES.PB: 0 records changed, 3 added\n");
  std::ifstream backup(host + "/MESSAGES.QZB", std::ios::binary);
  EXPECT_EQ(" " + std::string(std::istreambuf_iterator<char>(backup), {}),
            before.at("MESSAGES.PB").substr(before.at("MESSAGES.PB").find(' ', before.at("MESSAGES.PB").find(' ') + 1)));
  ExpectTheGuidesEchoAreas(host);
  // The same again adds them again; a check finds the names twice.
  EXPECT_EQ(RunZantor({"-C", "host", "--apply=messages", "echoes.json"}, dir_).out,
            "MESSAGES.PB: 0 records changed, 3 added\n");
  EXPECT_NE(RunZantor({"--check"}, host).out.find("record 64: the same name as record 61"), std::string::npos);
}

// The guides' echo list, with a comment and DOS line ends.
const char* const GuideEchoList =
    "; a network's echo areas\r\n"
    "LINUX     Linux users' chat\r\n"
    "AMIGA     The Amiga \"classic\" corner\r\n"
    "HAMRADIO  Ham radio f\xC3\xBCr alle\r\n";

// The guides' example of --import: the same three areas from the echo list
// itself, named from where the command is given; the dry run writes
// nothing, the import writes once with its backup, and the same list again
// (from the file, and from standard input) adds nothing and writes nothing.
TEST_F(CommandLine, ImportAddsTheEchoAreasOfAListOnce) {
  const std::string host = dir_ + "/host";
  std::ofstream(dir_ + "/echoes.na", std::ios::binary) << GuideEchoList;
  const std::string added =
      "added LINUX \"Linux users' chat\" as record 61, path D:\\SQUISH\\LINUX\\\n"
      "added AMIGA \"The Amiga \"classic\" corner\" as record 62, path D:\\SQUISH\\AMIGA\\\n"
      "added HAMRADIO \"Ham radio f\xC3\xBCr alle\" as record 63, path D:\\SQUISH\\HAMRADIO\\\n";
  const std::string counts = "MESSAGES.PB: 3 added, 0 there already, 28 not in echoes.na (copies of record 14)";
  const auto before = Snapshot(host);
  Result dry = RunZantor({"-C", "host", "--import=messages", "--like=14", "--dry-run", "echoes.na"}, dir_);
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(dry.err, "");
  EXPECT_TRUE(dry.out.starts_with(added)) << dry.out;
  EXPECT_NE(dry.out.find("\nnot in echoes.na: NETWORK.SYSOPS.ONLY \"Network Sysops Only\" as record 5\n"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(dry.lines, 32u);  // three added, 28 not in the list, the counts
  EXPECT_EQ(dry.last, counts + "; a dry run, nothing was written");
  EXPECT_EQ(Snapshot(host), before);

  Result r = RunZantor({"-C", "host", "--import=messages", "--like", "14", "echoes.na"}, dir_);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, dry.out.substr(0, dry.out.rfind(';')) + "\n");
  ExpectTheGuidesEchoAreas(host);
  const auto written = Snapshot(host);
  EXPECT_EQ(written.at("MESSAGES.QZB").substr(written.at("MESSAGES.QZB").find(' ', written.at("MESSAGES.QZB").find(' ') + 1)),
            before.at("MESSAGES.PB").substr(before.at("MESSAGES.PB").find(' ', before.at("MESSAGES.PB").find(' ') + 1)));

  // Copies of the last echo area now, as no --like names another.
  Result again = RunZantor({"-C", "host", "--import=messages", "echoes.na"}, dir_);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.last,
            "MESSAGES.PB: 0 added, 3 there already, 28 not in echoes.na (copies of record 63); nothing was written");
  Result piped = RunShell("\"$0\" -C host --import=messages - < echoes.na", dir_);
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("have LINUX \"Linux users' chat\" as record 61\n")) << piped.out;
  EXPECT_EQ(piped.last,
            "MESSAGES.PB: 0 added, 3 there already, 28 not in standard input (copies of record 63); nothing was written");
  EXPECT_EQ(Snapshot(host), written);
}

// Another program holding the area file's lock is waited for, and said so,
// as --apply waits: let go within the wait, the import goes on; held for
// the whole of the 30 seconds, the import gives up and writes nothing.
TEST_F(CommandLine, ImportWaitsForAnotherProgramsLock) {
  std::ofstream(dir_ + "/echoes.na", std::ios::binary) << GuideEchoList;
  std::filesystem::copy(dir_ + "/host", dir_ + "/held", std::filesystem::copy_options::recursive);
  struct Held {
    const char* host;
    int holdMs;
  };
  const Held helds[] = {{"host", 1500}, {"held", 31000}};
  std::vector<std::thread> holders;
  std::vector<Result> results(2);
  std::vector<std::map<std::string, std::string>> before(2);
  for (int i = 0; i < 2; ++i) {
    const std::string file = dir_ + "/" + helds[i].host + "/MESSAGES.PB";
    before[i] = Snapshot(dir_ + "/" + helds[i].host);
    // Not handed to the programs started (which would hold the lock on).
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    holders.emplace_back([fd, ms = helds[i].holdMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      close(fd);
    });
  }
  std::vector<std::thread> imports;
  for (int i = 0; i < 2; ++i)
    imports.emplace_back([&, i] {
      results[i] = RunZantor({"-C", helds[i].host, "--import=messages", "--like=14", "echoes.na"}, dir_);
    });
  for (std::thread& t : imports) t.join();
  for (std::thread& t : holders) t.join();
  EXPECT_EQ(results[0].code, 0);
  EXPECT_EQ(results[0].err, "zantor: MESSAGES.PB is locked by another program; waiting\n");
  EXPECT_EQ(results[0].last, "MESSAGES.PB: 3 added, 0 there already, 28 not in echoes.na (copies of record 14)");
  EXPECT_EQ(results[1].code, 2);
  EXPECT_EQ(results[1].err,
            "zantor: MESSAGES.PB is locked by another program; waiting\n"
            "zantor: MESSAGES.PB: locked by another program for 30 seconds\n");
  EXPECT_EQ(results[1].out, "");
  EXPECT_EQ(Snapshot(dir_ + "/held"), before[1]);
}

// -C before the full-screen program: its desktop opens on DIR's files, and a
// save writes the backup there.
// The host's directories on Linux: --check finds the one missing, under
// its DOS name; --make-dirs makes it; --check is clean afterwards. The map
// comes from each of its three sources in turn, the emulator's
// configuration named from where the command is given.
TEST_F(CommandLine, CheckThenMakeDirsThenCheckIsClean) {
  namespace fs = std::filesystem;
  const std::string host = dir_ + "/small", drive = dir_ + "/drive c";
  fs::create_directories(host);
  fs::create_directories(drive + "/files/up");
  fs::create_directories(drive + "/msg");
  std::string areas;
  for (const auto& [name, location] : {std::pair<std::string, std::string>{"Uploads", "C:\\FILES\\UP\\"},
                                       {"New uploads", "C:\\FILES\\NEW\\"}}) {
    records::FileAreaRecord r;
    r.setName(name);
    r.setFileLocation(location);
    r.setListFile(location + "FILES.BBS");
    areas += std::string(reinterpret_cast<const char*>(r.data()), r.bytes.size());
  }
  std::ofstream(host + "/FILECFG.PRO", std::ios::binary) << areas;
  std::ofstream(dir_ + "/dosbox.conf") << "[autoexec]\r\nmount c \"" << drive << "\"\r\n";
  auto with = [](std::string variable) { return RunOptions{{"/usr/bin/env", std::move(variable), ZANTOR_BINARY}}; };

  Result check = RunZantor({"--check"}, host, with("ZANTOR_DRIVES=C=" + drive));
  EXPECT_EQ(check.out, "warning: FILECFG.PRO: record 2 \"New uploads\": listFile: directory C:\\FILES\\NEW is missing "
                       "(looked for at " + drive + "/files/NEW)\n");
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.code, 1);

  Result made = RunZantor({"--drives=C=" + drive, "--make-dirs"}, host);
  EXPECT_EQ(made.out, "FILECFG.PRO: record 2 \"New uploads\": listFile: made " + drive + "/files/NEW\n");
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.code, 0);
  EXPECT_TRUE(fs::is_directory(drive + "/files/NEW"));

  Result clean = RunZantor({"-C", "small", "--check"}, dir_, with("ZANTOR_DOSBOX_CONF=dosbox.conf"));
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.code, 0);
}

// What --export prints, --import reads back as the areas the file has
// already: it adds nothing and leaves the file as it was. Only the areas a
// format cannot name (Hudson boards in a tosser's configuration, the demo's
// tags with blanks and a slash) come back as "not in" the list.
TEST_F(CommandLine, ExportThenImportAddsNothing) {
  const std::string host = dir_ + "/host";
  auto text = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string before = text(host + "/MESSAGES.PB");
  for (const auto& [format, there, missing] : {std::tuple{"na", 26, 2}, {"areas.bbs", 26, 2}, {"fidoconfig", 19, 9}}) {
    SCOPED_TRACE(format);
    Result exported = RunZantor({std::string("--export=") + format}, host);
    ASSERT_FALSE(exported.out.empty());
    std::ofstream(dir_ + "/areas.lst", std::ios::binary) << exported.out;
    Result imported = RunZantor({"-C", "host", "--import=messages", "areas.lst"}, dir_);
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out.find("added "), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("0 added, " + std::to_string(there) + " there already, " + std::to_string(missing) +
                                " not in areas.lst"),
              std::string::npos)
        << imported.out;
    EXPECT_EQ(text(host + "/MESSAGES.PB"), before);
  }
}

TEST(CommandLineScreen, DirectoryHoldsTheFilesOfTheDesktop) {
  TmuxSession s;
  std::filesystem::create_directory(s.PathOf("host"));
  records::FileAreaRecord r;
  r.setName("Over There");
  s.WriteFile("host/FILECFG.PRO", std::string(reinterpret_cast<char*>(r.data()), r.bytes.size()));
  s.Start({ZANTOR_BINARY, "-C", "host"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(3, "OVER THERE"));
  s.SendKeys({"Space", "IC", "F2"});  // a new area, so that the save writes
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.HasFile("host/FILECFG.QZB"); }, "the backup in host"));
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// --apply writes the file as F2 does, so a desktop that loaded it before
// takes it for changed by another program: its F2 writes nothing and shows
// the box, and a reload shows what --apply wrote.
TEST(CommandLineScreen, ADesktopOpenOnTheFileSeesTheApplyAsAChange) {
  TmuxSession s;
  s.WriteDemo({"--file-areas", "40"});
  const std::string original = s.ReadFile("FILECFG.PRO");
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));

  s.WriteFile("change.json", R"([{"record": 1, "name": "Changed By Apply", "level": 99}])");
  Result r = RunZantor({"--apply=files", "change.json"}, s.Dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "FILECFG.PRO: 1 record changed, 0 added\n");
  const std::string applied = s.ReadFile("FILECFG.PRO");
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original);

  s.SendKeys({"Space", "IC", "F2"});  // a new area, so that the save would write
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "was changed by another program since it was loaded."); },
                          "the changed-file box"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), applied);
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original);
  s.SendKeys({"r"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "CHANGED BY APPLY"); }, "the reloaded list"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), applied);
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
}  // namespace zantor::e2e
