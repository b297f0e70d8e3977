/*
 * Builds the table of Linux directories that stand for the DOS drives A to Z, from a list of
 * drives or from the mount commands of a DOSBox configuration. Both parsers feed one builder,
 * which keeps the first directory a drive gets and turns bad entries into findings while the rest
 * is still read. FindDriveMap picks a single source, in the order option, drives variable, DOSBox
 * configuration; sources are not merged, and problems in the chosen one do not lead on to the
 * next. An empty root means that the drive is not mapped.
 */
#include "formats/drive_map.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "formats/list_text.h"
#include "storage/read.h"

namespace zantor::formats {

const std::string& DriveMap::Root(char drive) const {
  // Static because a reference is returned: a character that is no letter gets the same empty
  // string as an unmapped drive, so callers test only for empty.
  static const std::string none;
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  return drive >= 'A' && drive <= 'Z' ? roots[drive - 'A'] : none;
}

bool DriveMap::Empty() const {
  return std::all_of(roots.begin(), roots.end(), [](const std::string& r) { return r.empty(); });
}

namespace {

// Takes "c", "C" and "C:" as C; "CD" and "1" give none. The result is always A to Z, which Set and
// Unset rely on when they index the roots.
std::optional<char> DriveLetter(std::string_view s) {
  if (s.size() == 2 && s[1] == ':') s.remove_suffix(1);
  if (s.size() != 1) return std::nullopt;
  char c = s[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return std::nullopt;
  return c;
}

// A root of "/" keeps its slash, since an empty string would mean an unmapped drive.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

class MapBuilder {
 public:
  // Where findings count from: "entry" or "line".
  explicit MapBuilder(std::string_view unit) : unit_(unit) {}

  void Bad(uint32_t n, std::string_view text, std::string_view why) {
    const std::string shown = Sanitise(text);
    out_.findings.push_back({FindingKind::BadEntry, n, NoArea, shown,
                             unit_ + " " + std::to_string(n) + " (" + shown + "): " + std::string(why)});
  }
  void Set(uint32_t n, char drive, std::string path) {
    std::string& root = out_.map.roots[drive - 'A'];
    // The first directory stands. A second one, even the same again, only adds a finding that
    // shows what the drive stays at.
    if (!root.empty()) {
      const std::string d(1, drive);
      out_.findings.push_back({FindingKind::DriveTwice, n, NoArea, d,
                               unit_ + " " + std::to_string(n) + ": drive " + d + " is named again; it stays " +
                                   Sanitise(root)});
      return;
    }
    root = WithoutTrailingSlash(std::move(path));
  }
  // Leaves the drive free, so a mount after an unmount is set without a DriveTwice finding.
  void Unset(char drive) { out_.map.roots[drive - 'A'].clear(); }
  DriveMapRead Take() { return std::move(out_); }

 private:
  std::string unit_;
  DriveMapRead out_;
};

}  // namespace

DriveMapRead ParseDriveList(std::string_view text) {
  MapBuilder b("entry");
  // The entries, with "::" and ";;" taken as the characters they stand for.
  std::vector<std::string> entries(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':' || c == ';') {
      // A doubled separator is one character of the entry and a single one ends it: "C=/a::b;D=/d"
      // gives "C=/a:b" and "D=/d". Pairs are taken from the left, so of three colons the first two
      // make a character and the third separates.
      if (i + 1 < text.size() && text[i + 1] == c) {
        entries.back() += c;
        ++i;
        continue;
      }
      entries.emplace_back();
      continue;
    }
    entries.back() += c;
  }
  uint32_t n = 0;
  for (const std::string& raw : entries) {
    const std::string_view entry = TrimBlanks(raw);
    if (entry.empty()) continue;
    // Empty entries are skipped before counting, so a finding's number is that of the entry among
    // the non-empty ones.
    ++n;
    const size_t eq = entry.find('=');
    const auto drive = eq == std::string_view::npos ? std::nullopt : DriveLetter(TrimBlanks(entry.substr(0, eq)));
    if (!drive) {
      b.Bad(n, entry, "not a drive letter, '=' and a directory");
      continue;
    }
    const std::string_view path = TrimBlanks(entry.substr(eq + 1));
    // The root is later opened as it stands, so a relative one would depend on the directory the
    // program runs in.
    if (path.empty() || path[0] != '/' || HasControl(path)) {
      b.Bad(n, entry, "the directory is not an absolute path");
      continue;
    }
    b.Set(n, *drive, std::string(path));
  }
  return b.Take();
}

namespace {

// The words of a command line, a word in double quotes holding blanks.
std::vector<std::string> CommandWords(std::string_view line, bool& open) {
  std::vector<std::string> words;
  open = false;
  for (size_t pos = 0;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) return words;
    std::string w;
    // Quoted and plain pieces that touch make one word: "/my dos"/c in a line gives /my dos/c
    // without the quotes.
    while (pos < line.size() && !IsBlank(line[pos])) {
      if (line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) {
          // The unfinished word is dropped but those before it are returned, so the caller can
          // still see which command it was.
          open = true;
          return words;
        }
        w += line.substr(pos + 1, close - pos - 1);
        pos = close + 1;
      } else {
        w += line[pos++];
      }
    }
    words.push_back(std::move(w));
  }
}

// Options followed by a value. The value has to be skipped with them, or it would be counted as
// the drive or the directory.
constexpr std::array MountValueOptions{"-t", "-label", "-freesize", "-size", "-usecd"};

}  // namespace

DriveMapRead ReadDosboxMounts(std::string_view conf, std::string_view home) {
  MapBuilder b("line");
  const ListText text = PrepareText(conf, TextEncoding::Cp437);
  bool autoexec = false;
  for (const TextLine& line : text.lines) {
    std::string_view t = TrimBlanks(line.text);
    if (!t.empty() && t.front() == '[') {
      const size_t close = t.find(']');
      // Any other section header, or one without its closing bracket, turns this off again, so
      // mount lines count only inside the autoexec section.
      autoexec = close != std::string_view::npos && LowerAscii(TrimBlanks(t.substr(1, close - 1))) == "autoexec";
      continue;
    }
    if (!autoexec) continue;
    if (!t.empty() && t.front() == '@') t.remove_prefix(1);
    bool open;
    const std::vector<std::string> words = CommandWords(t, open);
    // Tested before the open quote is, so that a quote left open in some other command is not
    // reported.
    if (words.empty() || LowerAscii(words[0]) != "mount") continue;
    if (open) {
      b.Bad(line.number, t, "a quote is not closed");
      continue;
    }
    std::vector<std::string> args;
    bool unmount = false, overlay = false;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string option = LowerAscii(words[i]);
      if (option == "-u") {
        unmount = true;
      } else if (std::find(MountValueOptions.begin(), MountValueOptions.end(), option) != MountValueOptions.end()) {
        if (i + 1 < words.size() && option == "-t") overlay = LowerAscii(words[i + 1]) == "overlay";
        // Steps over the value; where the option is the last word, this just ends the loop.
        ++i;
      } else if (option.size() > 1 && option[0] == '-') {
        // A flag: -ro, -ioctl, -nocachedir, ...
      } else {
        args.push_back(words[i]);
      }
    }
    const auto drive = args.empty() ? std::nullopt : DriveLetter(args[0]);
    if (unmount) {
      // Lines take effect in file order: mount c /a, mount -u c, mount c /b leaves C at /b.
      if (drive && args.size() == 1)
        b.Unset(*drive);
      else
        b.Bad(line.number, t, "not a drive letter to take back");
      continue;
    }
    if (!drive || args.size() != 2) {
      b.Bad(line.number, t, args.size() < 2 ? "no drive letter and directory" : "more words than a drive and a directory");
      continue;
    }
    if (overlay) {
      b.Bad(line.number, t, "an overlay adds no drive: not followed");
      continue;
    }
    std::string path = args[1];
    // With a home of /home/sysop, "~/dos" gives /home/sysop/dos, the slash coming from the path
    // itself. With no home, or for "~name/dos", the tilde stays and the check below turns the line
    // down.
    if ((path == "~" || path.rfind("~/", 0) == 0) && !home.empty()) path = std::string(home) + path.substr(1);
    if (path.empty() || path[0] != '/' || HasControl(path)) {
      b.Bad(line.number, t, "the directory is not an absolute path");
      continue;
    }
    b.Set(line.number, *drive, std::move(path));
  }
  return b.Take();
}

DriveSources DriveSources::FromEnvironment(std::optional<std::string> option) {
  auto variable = [](std::string_view name) {
    // getenv needs a terminated string, which a view does not promise. An unset variable comes
    // back empty, the same as one set to nothing.
    const char* v = std::getenv(std::string(name).c_str());
    return std::string(v ? v : "");
  };
  return {std::move(option), variable(DrivesVariable), variable(DosboxVariable), variable("HOME")};
}

HostDrives FindDriveMap(const DriveSources& sources) {
  HostDrives h;
  auto take = [&h](std::string_view source, DriveMapRead read, std::string_view named) {
    h.source = source;
    h.map = std::move(read.map);
    for (const Finding& f : read.findings) h.problems.push_back(std::string(named) + ": " + f.message);
  };
  // An option that is given but empty still ends the search: no drive is mapped, whatever the
  // environment says. Only an absent option lets the variables count.
  if (sources.option) {
    if (!sources.option->empty()) take(DrivesOption, ParseDriveList(*sources.option), DrivesOption);
    return h;
  }
  if (!sources.drives.empty()) {
    take(DrivesVariable, ParseDriveList(sources.drives), DrivesVariable);
    return h;
  }
  if (sources.dosboxConf.empty()) return h;
  // The configuration is named as the variable gives it.
  const std::string named = std::string(DosboxVariable) + " " + Sanitise(sources.dosboxConf);
  std::string conf;
  storage::FileStamp stamp;
  const auto error = storage::ReadFileInBlocks(sources.dosboxConf, 1, stamp, [&conf](std::span<const uint8_t> block) {
    conf.append(reinterpret_cast<const char*>(block.data()), block.size());
  });
  // Set before the error is looked at, so that a configuration that cannot be read is still named
  // as the source; whatever was read of it by then is not parsed.
  h.source = DosboxVariable;
  if (error) {
    h.problems.push_back(named + ": " + error->Reason() + "; no drive is mapped");
    return h;
  }
  take(DosboxVariable, ReadDosboxMounts(conf, sources.home), named);
  return h;
}

}  // namespace zantor::formats
