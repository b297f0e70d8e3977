/*
 * Turns the arguments into either one finished action with an exit code or the go-ahead for the
 * full-screen program. Parsing comes first and works on the words alone, leaving a CommandLine
 * that holds one action, its values or the lines of a usage error. Running it then follows a fixed
 * order: files named by the user are opened or read, the drive map is found, the -C directories
 * are entered, and only then does the action start. That order matters because relative names are
 * meant from the starting directory, while the area files are looked for in the current one. A
 * last flush of the output decides whether the action's exit code stands.
 */
#include "app/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "formats/ftn_syntax.h"
#include "newareas/new_areas.h"
#include "storage/read.h"
#include "storage/unique_fd.h"

namespace zantor::app {

namespace {

// Starts at 256 so that no value can equal a character getopt_long returns, such as 'h', 'C', ':'
// or '?'. The missing-argument message also depends on this when it tests optopt > 255. New
// long-only options belong in this list for the same reason.
enum LongOnly {
  OptList = 256, OptFormat, OptCheck, OptApply, OptDryRun, OptImport, OptLike, OptDrives, OptMakeDirs, OptExport,
  OptLink
};

// With a null flag pointer in each entry, getopt_long returns the last column, so -h and --help
// reach the same case. The row of zeros ends the table for getopt_long, and LongName must step
// over it because its name is null.
constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"directory", required_argument, nullptr, 'C'},
    {"list", required_argument, nullptr, OptList},
    {"format", required_argument, nullptr, OptFormat},
    {"check", no_argument, nullptr, OptCheck},
    {"apply", required_argument, nullptr, OptApply},
    {"dry-run", no_argument, nullptr, OptDryRun},
    {"import", required_argument, nullptr, OptImport},
    {"like", required_argument, nullptr, OptLike},
    {"drives", required_argument, nullptr, OptDrives},
    {"make-dirs", no_argument, nullptr, OptMakeDirs},
    {"export", required_argument, nullptr, OptExport},
    {"link", required_argument, nullptr, OptLink},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it, for a message.
std::string Written(char** argv, int index) {
  std::string s = argv[index];
  // Only a long option is cut at its equals sign: --format=xml becomes --format, while a short
  // option is given back whole.
  if (auto eq = s.find('='); s.rfind("--", 0) == 0 && eq != std::string::npos) s.resize(eq);
  return s;
}

// Finds the full name from the value getopt leaves in optopt, which is all it reports about a long
// option given an argument it does not take. 'h' gives --help; a value with no entry in the table
// gives an empty string.
std::string LongName(int val) {
  for (const option& o : LongOptions)
    if (o.name && o.val == val) return std::string("--") + o.name;
  return {};
}

// Whether everything printed reached standard output (a full disk, a closed
// file); a failure is said on standard error.
bool Delivered(std::ostream& out, std::ostream& err) {
  // The flush is what brings a failure of buffered text to light. A stream that failed earlier
  // stays failed, so one test at the end covers all that was printed before it.
  if (out.flush()) return true;
  err << ProgramName << ": write error\n" << std::flush;
  return false;
}

}  // namespace

// The option names, valid words and exit codes in this text are written out by hand. A new option
// therefore has to be added here as well as in LongOptions, the parser's switch and the checks on
// combinations.
std::string Usage() {
  return std::string("Usage: ") + ProgramName +
         " [-C DIR] [--list=files|messages [--format=text|json] | --check |\n"
         "       --apply=files|messages [--dry-run] FILE |\n"
         "       --import=files|messages [--like=N] [--dry-run] LIST | --make-dirs |\n"
         "       --export=na|areas.bbs|fidoconfig [--link=ADDR]...] [--drives=LIST]\n"
         "Maintain the area lists of a bulletin-board host: FILECFG.PRO (file areas)\n"
         "and MESSAGES.PB or MSGAREAS.PB (message areas), in the host's directory.\n"
         "Without options the full-screen program runs on the terminal.\n"
         "\n"
         "  -C, --directory=DIR   work in DIR as the host's directory\n"
         "      --list=files      print every file area of FILECFG.PRO, one a line\n"
         "      --list=messages   print every message area of MESSAGES.PB, else of\n"
         "                        MSGAREAS.PB\n"
         "      --format=json     with --list: a JSON array instead of tab-separated\n"
         "                        lines under a header line\n"
         "      --check           read every area file and AKA.PRO and print what is\n"
         "                        wrong with them, each finding as an error, a\n"
         "                        warning or a note; nothing is written\n"
         "      --apply=files FILE\n"
         "                        change and add file areas of FILECFG.PRO as the\n"
         "                        JSON array in FILE says (- for standard input),\n"
         "                        in the shape --list --format=json prints; all of\n"
         "                        it is checked before the file is written, once,\n"
         "                        after its backup\n"
         "      --apply=messages FILE\n"
         "                        the same for MESSAGES.PB or MSGAREAS.PB\n"
         "      --import=messages LIST\n"
         "                        add the echo areas of a network's list in LIST (an\n"
         "                        echo list, AREAS.BBS or tosser configuration; -\n"
         "                        for standard input) that MESSAGES.PB lacks, after\n"
         "                        its last area, each a copy of its last echo area\n"
         "                        with the list's tag and description\n"
         "      --import=files LIST\n"
         "                        the same for the file echoes of a file echo list\n"
         "                        and FILECFG.PRO, copies of its last file area\n"
         "                        with a file location\n"
         "      --like=N          with --import: copies of record N instead\n"
         "      --dry-run         with --apply or --import: print each change, write\n"
         "                        nothing\n"
         "      --drives=LIST     the host's DOS drives on Linux: C=/srv/bbs:D=/srv/files\n"
         "                        (else ZANTOR_DRIVES, else the mount lines of the DOS\n"
         "                        emulator's configuration ZANTOR_DOSBOX_CONF names);\n"
         "                        --check looks for the areas' directories through it\n"
         "      --make-dirs       make every directory of an area that --check finds\n"
         "                        missing, inside its drive's directory\n"
         "      --export=na|areas.bbs|fidoconfig\n"
         "                        print the message areas that have an echo tag in\n"
         "                        a tosser's format; nothing is written\n"
         "      --link=ADDR       with --export=areas.bbs or fidoconfig: an address\n"
         "                        every area is sent to (repeatable)\n"
         "  -h, --help            show this help and exit\n"
         "  -V, --version         show the version and exit\n"
         "\n"
         "Exit status: 0 if all is well; 1 if --check found an error or a warning\n"
         "(or --list met a record cut short), or --apply found something wrong in\n"
         "FILE, or --import lines of LIST that fit no list or a list of the other\n"
         "kind of areas, and wrote nothing; 2 for a usage error, a directory that\n"
         "cannot be entered or listed, or a file that cannot be read or written or\n"
         "is there in two spellings. --make-dirs and --export give 1 too for a\n"
         "directory not made or an area left out, and so does a drive map with an\n"
         "entry or mount line that cannot be read.\n"
         "See zantor(1) for the keys of every screen and how to restore a backup.\n";
}

// Works in two passes: the loop notes which options were given and checks each value by itself,
// then the chain after it checks how they combine. Outside of help, version and errors, the action
// is set only at the end of that chain, so nothing in the loop may rely on it.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  // These record that an option was given, which the fields of cl cannot tell: cl.list is Files
  // both by default and after --list=files.
  bool listing = false, checking = false, applying = false, importing = false, formatGiven = false,
       dryRunGiven = false;
  bool makingDirs = false, exporting = false;
  // Only records the error; the caller carries on. That lets a call be followed by a second,
  // explaining line pushed onto cl.errors.
  auto fail = [&](std::string message) {
    cl.action = CommandLine::Action::Error;
    cl.errors.push_back(std::string(ProgramName) + ": " + message);
  };
  // The position of an option's argument among its valid values, or -1
  // after the usage error.
  auto choose = [&](std::string_view opt, std::string_view arg, std::initializer_list<std::string_view> valid) {
    // The callers turn this position into an enum value, so the order of the words in each call
    // must match the mapping beside it: for {"files", "messages"}, 0 is Files and 1 is Messages.
    int i = 0;
    for (std::string_view v : valid) {
      if (arg == v) return i;
      ++i;
    }
    fail("invalid argument '" + std::string(arg) + "' for '" + std::string(opt) + "'");
    std::string list;
    // The first word gets no comma before it, giving 'files', 'messages' for two words.
    for (std::string_view v : valid) list += (list.empty() ? "'" : ", '") + std::string(v) + "'";
    cl.errors.push_back("Valid arguments are: " + list + ".");
    return -1;
  };
  // getopt keeps its place in globals: start it afresh, silent, so that the
  // messages are ours and name the program as it is called.
  optind = 0;
  opterr = 0;
  for (;;) {
    int index = -1;
    // The leading colon makes a missing argument come back as ':' instead of '?', so the two
    // errors can be worded apart. The colon after C says that it takes an argument.
    int c = getopt_long(argc, argv, ":hVC:", LongOptions, &index);
    if (c == -1) break;
    // optarg is null for an option without an argument, and a string_view must not be built from a
    // null pointer.
    std::string_view arg = optarg ? optarg : "";
    switch (c) {
      case 'h':
        cl.action = CommandLine::Action::Help;
        return cl;
      case 'V':
        cl.action = CommandLine::Action::Version;
        return cl;
      case 'C':
        cl.directories.emplace_back(arg);
        break;
      case OptList:
        listing = true;
        // The field changes only for a valid word; after -1 it keeps its default and the error
        // ends the loop. When the option is repeated with valid words, the last one counts.
        if (int i = choose("--list", arg, {"files", "messages"}); i >= 0) cl.list = i ? AreaKind::Messages : AreaKind::Files;
        break;
      case OptFormat:
        formatGiven = true;
        if (int i = choose("--format", arg, {"text", "json"}); i >= 0) cl.format = i ? ListFormat::Json : ListFormat::Text;
        break;
      case OptCheck:
        checking = true;
        break;
      case OptApply:
        applying = true;
        if (int i = choose("--apply", arg, {"files", "messages"}); i >= 0) cl.apply = i ? AreaKind::Messages : AreaKind::Files;
        break;
      case OptDryRun:
        dryRunGiven = true;
        break;
      case OptImport:
        importing = true;
        if (int i = choose("--import", arg, {"files", "messages"}); i >= 0)
          cl.import = i ? AreaKind::Messages : AreaKind::Files;
        break;
      case OptLike: {
        // A record number: digits alone, from 1 to the most a file can hold.
        const bool digits = !arg.empty() && arg.size() <= 7 &&
                            std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most seven digits get this far, so stoll can neither overflow nor throw. Anything
        // malformed becomes 0 and is refused together with a real 0: "12a" and "0" both fail,
        // while "0012" gives 12.
        const int64_t n = digits ? std::stoll(std::string(arg)) : 0;
        if (n < 1) {
          fail("invalid argument '" + std::string(arg) + "' for '--like'");
          cl.errors.push_back("A record number is wanted (from 1).");
        } else {
          cl.like = n;
        }
        break;
      }
      case OptDrives:
        // Kept unparsed, since FindDriveMap reads it later. Being optional, it keeps an empty
        // --drives= apart from the option not being given.
        cl.drives = std::string(arg);
        break;
      case OptMakeDirs:
        makingDirs = true;
        break;
      case OptExport:
        exporting = true;
        if (int i = choose("--export", arg, {"na", "areas.bbs", "fidoconfig"}); i >= 0)
          cl.exportFormat = i == 0 ? ExportFormat::Na : i == 1 ? ExportFormat::AreasBbs : ExportFormat::Fidoconfig;
        break;
      case OptLink:
        if (formats::IsAddress(arg)) {
          // Each valid address is added, so repeated options build a list in the order given,
          // unlike the single-valued options, where a later one replaces the earlier.
          cl.links.emplace_back(arg);
        } else {
          fail("invalid argument '" + std::string(arg) + "' for '--link'");
          cl.errors.emplace_back("An address is [zone:]net/node[.point][@domain], such as 21:1/100.");
        }
        break;
      // For --directory optopt is 'C', just as for -C, so the value alone does not show how the
      // option was written. The look at argv settles it, and the message quotes the user's own
      // form.
      case ':':
        if (optopt > 255 || std::string_view(argv[optind - 1]).rfind("--", 0) == 0)
          fail("option '" + Written(argv, optind - 1) + "' requires an argument");
        else
          fail(std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'");
        break;
      default:  // '?'
        if (std::string_view(argv[optind - 1]).rfind("--", 0) == 0) {
          // optopt separates two errors in long options. With --check=x the option is known and
          // optopt holds OptCheck, so its name can be looked up; with an unknown name optopt is 0
          // and the word is quoted as typed.
          if (optopt != 0)
            fail("option '" + LongName(optopt) + "' doesn't allow an argument");
          else
            fail("unrecognized option '" + std::string(argv[optind - 1]) + "'");
        } else {
          fail(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
        break;
    }
    // A break inside the switch leaves only the switch, so this is what ends the reading at the
    // first error.
    if (cl.action == CommandLine::Action::Error) return cl;
  }
  // --apply and --import take one file each; nothing else takes any.
  if (applying && optind < argc) cl.applyFile = argv[optind++];
  // When both --apply and --import are given, the first file goes to --apply and this line is
  // skipped. With a single file the user is then told that the options clash, not that an argument
  // is unexpected.
  if (importing && !applying && optind < argc) cl.importFile = argv[optind++];
  // One chain, so at most one error is reported and an action is set only when every check has
  // passed. Clashes come before missing files: --check with --apply=files and no FILE is reported
  // as a clash.
  if (optind < argc) {
    fail("unexpected argument '" + std::string(argv[optind]) + "'");
  } else if (listing && checking) {
    fail("--list and --check cannot be used together");
  } else if (applying && (listing || checking)) {
    fail(std::string(listing ? "--list" : "--check") + " and --apply cannot be used together");
  } else if (importing && (listing || checking || applying)) {
    fail(std::string(listing ? "--list" : checking ? "--check" : "--apply") + " and --import cannot be used together");
  } else if (applying && cl.applyFile.empty()) {
    fail("--apply needs the JSON file to apply (- for standard input)");
  } else if (importing && cl.importFile.empty()) {
    fail("--import needs the network's list to import (- for standard input)");
  } else if (dryRunGiven && !applying && !importing) {
    fail("--dry-run goes with --apply or --import");
  } else if (cl.like && !importing) {
    fail("--like goes with --import");
  } else if (formatGiven && !listing) {
    fail("--format goes with --list");
  } else if ((makingDirs || exporting) && (listing || checking || applying || importing || (makingDirs && exporting))) {
    // Names the first clashing option in the order tested; --make-dirs remains only when it
    // clashes with --export itself. For --list with --make-dirs the message names those two; for
    // --list, --make-dirs and --export together it names --list and --export.
    const char* first = listing    ? "--list"
                        : checking ? "--check"
                        : applying ? "--apply"
                        : importing ? "--import"
                                    : "--make-dirs";
    fail(std::string(first) + " and " + (exporting ? "--export" : "--make-dirs") + " cannot be used together");
  } else if (!cl.links.empty() && (!exporting || cl.exportFormat == ExportFormat::Na)) {
    fail("--link goes with --export=areas.bbs or --export=fidoconfig");
  } else if (makingDirs) {
    cl.action = CommandLine::Action::MakeDirs;
  } else if (exporting) {
    cl.action = CommandLine::Action::Export;
  } else if (applying) {
    cl.action = CommandLine::Action::Apply;
    cl.dryRun = dryRunGiven;
  } else if (importing) {
    cl.action = CommandLine::Action::Import;
    cl.dryRun = dryRunGiven;
  } else if (listing) {
    cl.action = CommandLine::Action::List;
  } else if (checking) {
    cl.action = CommandLine::Action::Check;
  }
  // Without an option that names an action, the action is still Run. No check above refuses -C or
  // --drives, so both go with every action, the full-screen program included.
  return cl;
}

std::optional<int> RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                  formats::HostDrives* drives) {
  // getopt may reorder the vector it is given: give it a copy.
  std::vector<char*> args(argv, argv + argc);
  // An argument vector ends in a null pointer by convention; argc stays the count without it. Only
  // the pointers are copied, so the strings are still those of argv.
  args.push_back(nullptr);
  CommandLine cl = ParseCommandLine(argc, args.data());
  switch (cl.action) {
    case CommandLine::Action::Help:
      out << Usage();
      return Delivered(out, err) ? 0 : 2;
    case CommandLine::Action::Version:
      out << ProgramName << " " << ProgramVersion << "\n";
      return Delivered(out, err) ? 0 : 2;
    case CommandLine::Action::Error:
      for (const std::string& line : cl.errors) err << line << "\n";
      err << "Try '" << ProgramName << " --help' for more information.\n" << std::flush;
      return 2;
    default:
      break;
  }
  // The JSON is named from where the command was given, before -C.
  ApplyRequest apply{cl.apply, -1, cl.applyFile, cl.dryRun};
  // Declared at this level, not inside the branch, because apply.input only borrows its number and
  // ApplyAreas uses it much later. Standard input is never put in it.
  storage::UniqueFd input;
  if (cl.action == CommandLine::Action::Apply) {
    if (cl.applyFile == "-") {
      apply.input = 0;
      apply.inputName = "standard input";
    } else {
      // Only opened here; ApplyAreas gets the descriptor. O_CLOEXEC keeps it from programs started
      // by exec, and O_NOCTTY keeps a terminal device named as FILE from becoming the controlling
      // terminal.
      input.Reset(::open(cl.applyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
      if ((apply.input = input.get()) < 0) {
        err << ProgramName << ": cannot open '" << cl.applyFile << "': " << std::strerror(errno) << "\n"
            << std::flush;
        return 2;
      }
    }
  }
  // The drive map, and the configuration it may come from, are named from
  // where the command was given too.
  formats::HostDrives hostDrives = formats::FindDriveMap(formats::DriveSources::FromEnvironment(cl.drives));
  // Only a faulty --drives is treated as a usage error. Problems in a map from another source do
  // not stop the run here; they stay in hostDrives and go along with it.
  if (hostDrives.source == formats::DrivesOption && !hostDrives.problems.empty()) {
    for (const std::string& problem : hostDrives.problems) err << ProgramName << ": " << problem << "\n";
    err << "Try '" << ProgramName << " --help' for more information.\n" << std::flush;
    return 2;
  }
  // So is the network's list: read whole here, within its cap.
  ImportRequest import{cl.import, {}, cl.importFile == "-" ? "standard input" : cl.importFile, cl.like, cl.dryRun};
  if (cl.action == CommandLine::Action::Import) {
    // Both ways of reading share the same limit and fill import.list, so ImportAreas needs neither
    // the file nor the directory it was named from.
    const auto e = cl.importFile == "-"
                       ? storage::ReadTextStream(0, import.listName, newareas::MaxListBytes, import.list)
                       : storage::ReadTextFile(cl.importFile, newareas::MaxListBytes, import.list);
    if (e) {
      err << ProgramName << ": " << PrintableText(e->Text()) << "\n" << std::flush;
      return 2;
    }
  }
  for (const std::string& dir : cl.directories) {
    // Each step starts from where the last one ended: -C a -C b works in a/b, while an absolute
    // path starts over. The change holds for the whole process, so the full-screen program runs
    // there too.
    if (chdir(dir.c_str()) != 0) {
      err << ProgramName << ": cannot enter '" << dir << "': " << std::strerror(errno) << "\n" << std::flush;
      return 2;
    }
  }
  if (cl.action == CommandLine::Action::Run) {
    // hostDrives may be moved from because this branch returns at once. A caller that passed no
    // pointer goes without the map.
    if (drives) *drives = std::move(hostDrives);
    return std::nullopt;
  }
  // An --apply or --import that may write the area file lives through its
  // output's reader going away (a pipe into a program that has ended), so
  // that it can say on standard error what became of the file. The
  // full-screen program, and the programs it starts, keep the signal as it
  // was.
  const bool writes = (cl.action == CommandLine::Action::Apply || cl.action == CommandLine::Action::Import) && !cl.dryRun;
  // With the signal ignored, a write to the closed pipe fails with an error instead of ending the
  // process. The stream then goes bad, which is what Delivered notices.
  if (writes) std::signal(SIGPIPE, SIG_IGN);
  int code = 0;
  switch (cl.action) {
    case CommandLine::Action::List: code = ListAreas(cl.list, cl.format, out, err); break;
    case CommandLine::Action::Apply: code = ApplyAreas(apply, out, err); break;
    case CommandLine::Action::Import: code = ImportAreas(import, out, err); break;
    case CommandLine::Action::MakeDirs: code = MakeAreaDirectories(out, err, hostDrives); break;
    case CommandLine::Action::Export: code = ExportAreas(cl.exportFormat, cl.links, hostDrives, out, err); break;
    // Stands for Check, as Run, Help, Version and Error have all returned by now. A new action
    // without its own case would end up here and run the check.
    default: code = CheckAreas(out, err, hostDrives); break;
  }
  if (Delivered(out, err)) return code;
  // The summary was lost, not the work: an --apply run again would add its
  // new areas a second time.
  if (writes && code == 0)
    err << ProgramName << ": the area file holds the changes all the same\n" << std::flush;
  // Lost output outweighs the action's own result: a --check that found a warning would give 1,
  // but gives 2 when its lines could not be written.
  return 2;
}

}  // namespace zantor::app
