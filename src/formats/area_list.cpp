/*
 * Turns the text of an area list into NetworkArea records and findings. ReadAreaList has
 * PrepareText split the bytes into lines, Tell weighs the shapes of the lines that are no comments
 * to settle on one format, and a Reader then parses the lines again under that format alone.
 * EchoLine, FileEchoLine and AreasLine serve both steps, so loosening one of them also shifts
 * which format is detected. Findings pass through a capped collector on the way out.
 * RefuseLongTags is a separate pass over a finished ListRead.
 */
#include "formats/area_list.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "formats/ftn_syntax.h"
#include "formats/list_text.h"

namespace zantor::formats {

std::string_view ListFormatName(ListFormat format) {
  switch (format) {
    case ListFormat::Nothing: return "nothing";
    case ListFormat::CannotTell: return "no list that can be told";
    case ListFormat::NotText: return "not text";
    case ListFormat::EchoList: return "an echo list";
    case ListFormat::FileEchoList: return "a file echo list";
    case ListFormat::AreasBbs: return "an AREAS.BBS";
    case ListFormat::TosserConfig: return "a tosser configuration";
  }
  // Reached just for a value outside the enumerators; the switch has no default case, so a
  // compiler can warn when a new format is not named.
  return "nothing";
}

bool ListRead::HasMessageAreas() const {
  return std::any_of(areas.begin(), areas.end(), [](const NetworkArea& a) { return !a.fileArea; });
}

bool ListRead::HasFileAreas() const {
  return std::any_of(areas.begin(), areas.end(), [](const NetworkArea& a) { return a.fileArea; });
}

namespace {

// The findings of one read, kept up to a number; the rest are counted.
class Findings {
 public:
  explicit Findings(size_t max) : max_(max) {}
  void Add(Finding f) {
    // Counted before the cap is looked at, so unfit() includes the lines whose findings were not
    // kept.
    if (f.kind == FindingKind::Unfit) ++unfit_;
    if (list_.size() < max_)
      list_.push_back(std::move(f));
    else
      ++leftOut_;
  }
  // The LeftOut finding comes on top of the cap: with max_ 2 and five findings added, the result
  // has three entries and the last says "and 3 more findings". The list is moved out, so this is
  // the last call on the object.
  std::vector<Finding> Take() {
    if (leftOut_ > 0)
      list_.push_back({FindingKind::LeftOut, 0, NoArea, std::to_string(leftOut_),
                       "and " + std::to_string(leftOut_) + " more findings"});
    return std::move(list_);
  }
  size_t unfit() const { return unfit_; }

 private:
  size_t max_;
  size_t leftOut_ = 0, unfit_ = 0;
  std::vector<Finding> list_;
};

std::string LineNo(uint32_t line) { return "line " + std::to_string(line); }

// What a line of a list reads as.
struct Parsed {
  // Unfit is the default, so an empty Parsed is already a refusal and the parsers can return one
  // at any point.
  enum What { Unfit, Area, Passthrough } what = Unfit;
  NetworkArea area;
};

Parsed Unfit() { return {}; }

// TAG [-] DESCRIPTION
Parsed EchoLine(std::string_view text) {
  const auto words = Words(text);
  // The empty test must come first, since words[0] is read after it. A lone tag is accepted and
  // becomes an area with an empty description.
  if (words.empty() || HasControl(text) || !IsTag(words[0])) return Unfit();
  Parsed p{Parsed::Area, {}};
  p.area.tag = std::string(words[0]);
  // Cut from the line itself, not joined from the words, so that inner spacing is kept: "NEWS -
  // Local  talk" gives the tag NEWS and the description "Local  talk".
  p.area.description = Description(AfterWords(text, 1));
  return p;
}

// Area TAG LEVEL FLAGS [DESCRIPTION]
Parsed FileEchoLine(std::string_view text) {
  const auto words = Words(text);
  // The count of four guards the indexing that follows and makes FLAGS obligatory: "Area NEWS 0 !"
  // is the shortest form that fits, "Area NEWS 0" is refused.
  if (words.size() < 4 || HasControl(text) || !SameTag(words[0], "Area") || !IsTag(words[1]) || !AllDigits(words[2]))
    return Unfit();
  Parsed p{Parsed::Area, {}};
  p.area.tag = std::string(words[1]);
  p.area.level = std::string(words[2]);
  p.area.flags = std::string(words[3]);
  p.area.description = Description(AfterWords(text, 4));
  p.area.fileArea = true;
  return p;
}

bool HasDirectory(std::string_view path) {
  // Setting bit 0x20 folds a letter to lower case, so "C:MSG" counts as a drive path, while "1:2"
  // does not because '1' already has that bit and is no letter.
  return path.find_first_of("\\/") != std::string_view::npos ||
         (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'));
}

// PATH TAG [LINK ...]
Parsed AreasLine(std::string_view text, AreasFit& fit) {
  // Cleared first because ShapeOf looks at fit and not at the result: every refusal below must
  // leave None behind.
  fit = AreasFit::None;
  const auto words = Words(text);
  if (words.size() < 2 || HasControl(text) || !IsTag(words[1])) return Unfit();
  const std::vector<std::string_view> links(words.begin() + 2, words.end());
  // The words after the tag must all be links, or the line is refused. This is what keeps most
  // prose from passing as a path and a tag.
  if (!IsLinkSequence(links)) return Unfit();
  const std::string_view path = words[0];
  Parsed p{Parsed::Area, {}};
  NetworkArea& a = p.area;
  a.tag = std::string(words[1]);
  for (std::string_view l : links) a.links.emplace_back(l);
  if (path == "P" || path == "p") {
    p.what = Parsed::Passthrough;
    a.base = BaseKind::Passthrough;
    // "P NEWS" could equally be an echo tag P with a description, so without links it is as weak
    // as a bare board number; links make it Strong.
    fit = links.empty() ? AreasFit::Board : AreasFit::Strong;
  } else if ((path[0] == '$' || path[0] == '!') && path.size() > 1) {
    a.base = path[0] == '$' ? BaseKind::Squish : BaseKind::Jam;
    a.path = std::string(path.substr(1));
    fit = AreasFit::Strong;  // no echo tag starts with $ or !
  } else if (AllDigits(path)) {
    // At most three digits reach stoi, so it cannot overflow. Longer numbers become 0 and fail the
    // range test: "007" is board 7, but "0012" is refused.
    const int board = path.size() <= 3 ? std::stoi(std::string(path)) : 0;
    if (board < 1 || board > 200) return Unfit();
    a.base = BaseKind::Hudson;
    a.board = board;
    fit = links.empty() ? AreasFit::Board : AreasFit::Strong;
  } else if (path[0] == '$' || path[0] == '!' || path[0] == '-') {
    // Without this branch a bare '$' or '!', or a word starting with '-', would fall through and
    // be taken as a *.MSG directory.
    return Unfit();
  } else {
    a.base = BaseKind::Msg;
    a.path = std::string(path);
    // A path without a slash or a drive looks just like an echo tag. Plain lets the line be read
    // as an area, but Tell counts it neither among strong nor among boards.
    fit = HasDirectory(path) ? AreasFit::Strong : AreasFit::Plain;
  }
  return p;
}

// ---- The tosser configuration ----

struct Token {
  std::string text;
  // Kept so that a quoted "-b" is not taken as an option, nor a quoted backslash as the mark of a
  // continued line.
  bool quoted = false;
};

// Splits a line into words; a word opened by '"' runs to the next '"' not
// escaped by '\' (\" is a double quote, \\ a backslash inside). Outside
// quotes a '#' standing alone or a ';' starting a word opens a comment.
// False for a quote left open.
bool Tokenise(std::string_view line, std::vector<Token>& out) {
  // Words are appended to out, never cleared, because ReadConfig gathers a continued line into one
  // vector. After a false return the words before the open quote are still in it.
  size_t pos = 0;
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) return true;
    const char c = line[pos];
    // Tested at the start of a word alone, so "a;b" stays one word, and "#1" is a word since no
    // blank follows the '#'.
    if (c == ';' || (c == '#' && (pos + 1 == line.size() || IsBlank(line[pos + 1])))) return true;
    Token t;
    if (c == '"') {
      t.quoted = true;
      for (++pos;; ++pos) {
        if (pos == line.size()) return false;
        if (line[pos] == '"') break;
        if (line[pos] == '\\' && pos + 1 < line.size() && (line[pos + 1] == '"' || line[pos + 1] == '\\')) ++pos;
        t.text += line[pos];
      }
      // Steps over the closing quote. Text right behind it starts a new word, so "a"b gives the
      // two words a and b.
      ++pos;
    } else {
      while (pos < line.size() && !IsBlank(line[pos])) t.text += line[pos++];
    }
    out.push_back(std::move(t));
  }
}

// The options of an EchoArea line (and of EchoAreaDefaults).
struct AreaOptions {
  // Empty means that the option was not given, which lets ConfigArea fall back on the defaults
  // just where the line itself is silent.
  std::optional<BaseKind> base;
  std::optional<std::string> description;
  std::optional<std::string> address;
  bool passthrough = false;
  std::vector<std::string> links;
};

// Options that take the word after them as their value.
constexpr std::array ValueOptions{"lr", "lw", "p", "g", "$m", "dupecheck", "dupehistory", "sbadd", "sbign"};

// Starts at word From: 3 for an area line, behind keyword, tag and path, and 1 for a defaults
// line. False means a -b, -d or -a without a value, an unknown base or a bad address; o may then
// be half filled, and both callers discard it.
bool ReadAreaOptions(const std::vector<Token>& tokens, size_t from, AreaOptions& o) {
  for (size_t i = from; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.quoted || t.text.size() < 2 || t.text[0] != '-') {
      if (t.quoted) continue;
      // A short link needs a full address before it on the same line: in "2:5020/100 200" the 200
      // is a link, but a leading 200 is passed over. Links from the defaults do not count, as o
      // starts empty for each area.
      if (IsAddress(t.text) || (!o.links.empty() && IsShortLink(t.text))) o.links.push_back(t.text);
      continue;  // a word of an option this reader does not know
    }
    const std::string name = LowerAscii(std::string_view(t.text).substr(1));
    const bool hasValue = i + 1 < tokens.size();
    if (name == "b" || name == "d" || name == "a") {
      if (!hasValue) return false;
      // The next word is the value whatever it looks like, so "-d -b" gives the description "-b".
      // It is taken from the token itself and keeps its letter case; only the option name was
      // lowered.
      const std::string& v = tokens[++i].text;
      if (name == "b") {
        const std::string kind = LowerAscii(v);
        if (kind == "squish")
          o.base = BaseKind::Squish;
        else if (kind == "jam")
          o.base = BaseKind::Jam;
        else if (kind == "msg")
          o.base = BaseKind::Msg;
        else if (kind == "passthrough")
          o.passthrough = true;
        else
          return false;
      } else if (name == "d") {
        std::string d(TrimBlanks(v));
        for (char& c : d)
          if (c == '\t') c = ' ';
        o.description = std::move(d);
      } else {
        if (!IsAddress(v)) return false;
        o.address = v;
      }
    } else if (name == "pass" || name == "0") {
      o.passthrough = true;
    } else if (name == "$") {
      o.base = BaseKind::Squish;
    } else if (name[0] == 'p' && IsAddress(std::string_view(name).substr(1))) {
      // Position 2 skips the "-p", so "-p2:5020/1" gives 2:5020/1. A "-p" with nothing attached is
      // found in ValueOptions instead and skips its value.
      o.address = t.text.substr(2);
    } else if (std::find(ValueOptions.begin(), ValueOptions.end(), name) != ValueOptions.end()) {
      // The value has to be stepped over, or an address after -sbadd would be added to the area's
      // links. At the end of the line this only ends the loop.
      ++i;
    }
  }
  return true;
}

// The first words of a tosser configuration's other lines: a file made of
// these alone is a configuration without areas, not an echo list.
constexpr std::array ConfigKeywords{
    // the system
    "address", "aka", "sysop", "name", "location", "origin", "tearline", "include", "set",
    "if", "ifdef", "ifndef", "else", "endif",
    // directories and logs
    "inbound", "protinbound", "localinbound", "tempinbound", "outbound", "tempoutbound", "netfile",
    "logfiledir", "msgbasedir", "dupehistorydir", "nodelistdir", "fileboxesdir", "passfileareadir",
    "echotosslog", "importlog", "loglevels",
    // links, routes, packers
    "link", "password", "pktpwd", "areafixpwd", "filefixpwd", "linkgroup", "route", "routing",
    "pack", "unpack", "compress", "filebox",
    // areas that are no echo areas, and defaults
    "netmailarea", "netarea", "badarea", "dupearea", "localarea", "robotsarea", "carbonto", "carboncopy",
    "echoareadefaults", "fileareadefaults", "duplicates", "dupecheck",
};

// Kept apart from ConfigKeywords because a single such line settles the format in Tell, whereas
// keywords count only when every line that is no comment starts with one.
bool IsConfigArea(std::string_view first) { return SameTag(first, "EchoArea") || SameTag(first, "FileArea"); }

bool IsConfigKeyword(std::string_view first) {
  // The table is in lower case, so the word has to be lowered for the comparison.
  const std::string w = LowerAscii(first);
  return std::find(ConfigKeywords.begin(), ConfigKeywords.end(), w) != ConfigKeywords.end();
}

// ---- Reading ----

class Reader {
 public:
  // Text, result and findings are held by reference and must outlive the Reader; ReadAreaList owns
  // all three and uses the Reader within one statement.
  Reader(const ListText& text, ListRead& out, Findings& findings) : text_(text), out_(out), findings_(findings) {}

  void Read(ListFormat format) {
    out_.format = format;
    // A configuration has its own loop because one statement may span several lines, while the
    // loop below takes each line alone.
    if (format == ListFormat::TosserConfig) return ReadConfig();
    bool systemLineSeen = false;
    for (const TextLine& line : text_.lines) {
      if (IsComment(line.text)) continue;
      // Comes before the line is parsed, so the note on replaced characters precedes whatever else
      // is found in that line.
      Replaced(line);
      Parsed p;
      AreasFit fit;
      switch (format) {
        case ListFormat::EchoList: p = EchoLine(line.text); break;
        case ListFormat::FileEchoList: p = FileEchoLine(line.text); break;
        case ListFormat::AreasBbs:
          // The first line that is no comment is given up here even when it reads as an area;
          // SystemLine then reports it.
          if (!systemLineSeen) {
            systemLineSeen = true;
            SystemLine(line);
            continue;
          }
          p = AreasLine(line.text, fit);
          p.area.address = address_;
          break;
        // Not reached by way of ReadAreaList: a list of format Nothing has only comments, and for
        // CannotTell and NotText no Reader is made.
        default: return;
      }
      Take(line, std::move(p));
    }
  }

 private:
  void Replaced(const TextLine& line) {
    if (line.replaced)
      findings_.Add({FindingKind::Replaced, line.number, NoArea, Sanitise(TrimBlanks(line.text)),
                     LineNo(line.number) + ": characters with no DOS form were read as '?'"});
  }

  void SystemLine(const TextLine& line) {
    out_.systemLine = std::string(TrimBlanks(line.text));
    // Without an address at the end of the line address_ stays empty, and the areas then get an
    // empty address.
    if (auto a = TrailingAddress(line.text)) address_ = *a;
    AreasFit fit;
    const Parsed p = AreasLine(line.text, fit);
    // Only a Strong fit is reported, as weaker ones are likely for an ordinary system name. Strong
    // also implies that the line parsed, so p.area.tag is set.
    if (fit == AreasFit::Strong)
      findings_.Add({FindingKind::SystemLine, line.number, NoArea, Sanitise(p.area.tag),
                     LineNo(line.number) + " is skipped as the system's line, but reads as the area " +
                         Sanitise(p.area.tag)});
  }

  // The one way into out_.areas. Passthrough areas return before seen_ is touched, so a later real
  // area of the same tag is still taken and is no duplicate.
  void Take(const TextLine& line, Parsed p) {
    const std::string shown = Sanitise(TrimBlanks(line.text));
    switch (p.what) {
      case Parsed::Unfit:
        findings_.Add({FindingKind::Unfit, line.number, NoArea, shown,
                       LineNo(line.number) + " is not a line of " + std::string(ListFormatName(out_.format)) + ": " +
                           shown});
        return;
      case Parsed::Passthrough:
        findings_.Add({FindingKind::Passthrough, line.number, NoArea, Sanitise(p.area.tag),
                       LineNo(line.number) + ": " + Sanitise(p.area.tag) + " is a passthrough area: skipped"});
        return;
      case Parsed::Area: break;
    }
    p.area.line = line.number;
    // NEWS and News give one key, while an echo area and a file area both called NEWS give two and
    // are both kept.
    const std::pair key{p.area.fileArea, UpperAscii(p.area.tag)};
    // emplace leaves an existing entry alone, so a third naming of a tag still reports the line of
    // the first.
    const auto [it, fresh] = seen_.emplace(key, line.number);
    if (!fresh) {
      findings_.Add({FindingKind::Duplicate, line.number, NoArea, Sanitise(p.area.tag),
                     LineNo(line.number) + ": " + Sanitise(p.area.tag) + " is named again (first on line " +
                         std::to_string(it->second) + "): taken once"});
      return;
    }
    out_.areas.push_back(std::move(p.area));
  }

  // Kept per kind, so an EchoAreaDefaults line has no effect on FileArea lines, nor the other way
  // round.
  struct Defaults {
    AreaOptions echo, file;
  };

  void ReadConfig() {
    Defaults defaults;
    for (size_t i = 0; i < text_.lines.size(); ++i) {
      // Stays on the line where the statement starts while i moves on over continued lines, so
      // findings give the starting line's number and text.
      const TextLine& first = text_.lines[i];
      if (IsComment(first.text)) continue;
      // One line of the configuration, with the lines it goes on in.
      std::vector<Token> tokens;
      bool open = false;
      for (;;) {
        const TextLine& line = text_.lines[i];
        Replaced(line);
        // Tells a line that added no words, being blank or a comment, from one that ends in a
        // backslash. Without it back() could be called on an empty vector, or see a word left from
        // the line before.
        const size_t before = tokens.size();
        if (!Tokenise(line.text, tokens)) {
          open = true;
          break;
        }
        if (tokens.size() == before || tokens.back().quoted || tokens.back().text != "\\" ||
            i + 1 == text_.lines.size())
          break;
        tokens.pop_back();
        ++i;
      }
      if (open || tokens.empty()) {
        // A statement with an open quote is dropped whole, and named only when it is an area, as
        // other statements are ignored anyway. Words(...)[0] exists because a blank line has
        // already been skipped as a comment.
        if (open && IsConfigArea(Words(first.text)[0])) Take(first, Unfit());
        continue;
      }
      const std::string_view keyword = tokens[0].text;
      const bool file = SameTag(keyword, "FileArea");
      if (SameTag(keyword, "EchoAreaDefaults") || SameTag(keyword, "FileAreaDefaults")) {
        AreaOptions& d = SameTag(keyword, "EchoAreaDefaults") ? defaults.echo : defaults.file;
        // A new defaults line replaces the former one and does not add to it: after "-b Jam", a
        // line with only "-a 2:5020/1" leaves no default base. A line that cannot be read leaves
        // no defaults at all.
        d = {};
        if (!ReadAreaOptions(tokens, 1, d)) d = {};
        continue;
      }
      if (!file && !SameTag(keyword, "EchoArea")) continue;
      // Uses the defaults as they stand at this point, so they reach only the areas after them.
      Take(first, ConfigArea(tokens, file ? defaults.file : defaults.echo, file));
    }
  }

  Parsed ConfigArea(const std::vector<Token>& tokens, const AreaOptions& d, bool file) {
    // An unquoted third word starting with '-' means that the path is missing, as in "EchoArea
    // NEWS -b Jam". The size and empty tests come first because the indexing after them depends on
    // both.
    if (tokens.size() < 3 || !IsTag(tokens[1].text) || tokens[2].text.empty() ||
        (!tokens[2].quoted && tokens[2].text[0] == '-') || HasControl(tokens[1].text) || HasControl(tokens[2].text))
      return Unfit();
    AreaOptions o;
    if (!ReadAreaOptions(tokens, 3, o) || (o.description && HasControl(*o.description))) return Unfit();
    Parsed p{Parsed::Area, {}};
    NetworkArea& a = p.area;
    a.tag = tokens[1].text;
    a.path = tokens[2].text;
    a.fileArea = file;
    a.description = o.description.value_or("");
    // The line's own address wins over the default, whereas links add up: those of the defaults
    // first, then the line's own.
    a.address = o.address ? *o.address : d.address.value_or("");
    a.links = d.links;
    a.links.insert(a.links.end(), o.links.begin(), o.links.end());
    if (o.passthrough || SameTag(a.path, "passthrough")) {
      p.what = Parsed::Passthrough;
      a.base = BaseKind::Passthrough;
    } else if (!file) {
      // With "-b Jam" in the defaults, an area with -b Squish is Squish and one without -b is Jam;
      // with neither it is Msg. File areas are given no base here.
      a.base = o.base ? *o.base : d.base.value_or(BaseKind::Msg);
    }
    return p;
  }

  const ListText& text_;
  ListRead& out_;
  Findings& findings_;
  std::string address_;
  // Maps the kind of area and its tag in capitals to the line that named it first.
  std::map<std::pair<bool, std::string>, uint32_t> seen_;
};

// Tells the format from what its lines fit (see area_list.h). Any prose
// fits an echo list; the other formats are told by lines that could be no
// echo list's (the keyword of a configuration, a file echo's Area line, an
// AREAS.BBS line with a marked path or a directory), and the format with
// most such lines is taken where they outnumber the lines only an echo list
// reads.
ListFormat Tell(const ListText& text, std::string& why) {
  size_t data = 0, configAreas = 0, keywords = 0, fileEcho = 0, strong = 0, boards = 0;
  size_t echo = 0, echoAfterFirst = 0;
  bool firstIsBoard = false;
  for (const TextLine& line : text.lines) {
    if (IsComment(line.text)) continue;
    // Counts the line and tells whether it is the first in one step.
    const bool first = data++ == 0;
    LineShape shape = ShapeOf(line.text);
    // The first line of an AREAS.BBS is its system's line, whatever it holds.
    if (first) {
      firstIsBoard = shape.areas == AreasFit::Board;
      // Keeps the first line from voting for an AREAS.BBS; its other shapes still count. It has to
      // happen before EchoOnly is asked below.
      shape.areas = AreasFit::None;
    }
    configAreas += shape.configArea;
    keywords += shape.configKeyword;
    fileEcho += shape.fileEcho;
    strong += shape.areas == AreasFit::Strong;
    boards += shape.areas == AreasFit::Board;
    if (shape.EchoOnly()) {
      ++echo;
      // A system's line such as "My BBS" may look like an echo line, so the first line is left out
      // of the count that is held against an AREAS.BBS.
      echoAfterFirst += !first;
    }
  }
  if (data == 0) return ListFormat::Nothing;
  // One EchoArea or FileArea line is enough, but keywords must start every line, since words like
  // "Name" or "Link" can also be tags in an echo list.
  if (configAreas > 0 || keywords == data) return ListFormat::TosserConfig;
  if (fileEcho > 0 && strong > 0) {
    if (fileEcho == strong) {
      why = "as many lines of a file echo list as of an AREAS.BBS";
      return ListFormat::CannotTell;
    }
    return fileEcho > strong ? ListFormat::FileEchoList : ListFormat::AreasBbs;
  }
  // A tie goes to the file echo list: 3 Area lines against 3 echo-only lines are enough, 3 against
  // 4 are not.
  if (fileEcho > 0 && fileEcho >= echo) return ListFormat::FileEchoList;
  // Board lines help only once there is a strong one: 1 strong and 3 boards hold against 4
  // echo-only lines after the first, but not against 5.
  if (strong > 0 && strong + boards >= echoAfterFirst) return ListFormat::AreasBbs;
  // Board lines after a line of another kind: an AREAS.BBS of Hudson boards
  // without links and its system's line, or an echo list of number tags.
  // Where the first line has the shape of the others too, it is no system's
  // line (an AREAS.BBS would lose its first area to it): an echo list.
  if (boards > 0 && boards == data - 1 && !firstIsBoard) {
    // "My BBS", "1 GENERAL" and "2 NEWS" end up here: three lines, two of them boards, and a first
    // line that is no board.
    why = "a line, then only lines of a number and a tag: Hudson boards of an AREAS.BBS, or an echo list of "
          "number tags";
    return ListFormat::CannotTell;
  }
  if (echo > 0) return ListFormat::EchoList;
  why = "no line of it fits any list";
  return ListFormat::CannotTell;
}

}  // namespace

// Tests a line against all the formats at once; several may fit, and Tell weighs them. WriteNa
// asks it too, to keep from writing a line that would be read as another list's.
LineShape ShapeOf(std::string_view line) {
  LineShape shape;
  const auto words = Words(line);
  if (words.empty()) return shape;
  shape.configArea = IsConfigArea(words[0]);
  shape.configKeyword = IsConfigKeyword(words[0]);
  shape.echo = EchoLine(line).what == Parsed::Area;
  shape.fileEcho = FileEchoLine(line).what == Parsed::Area;
  // Only the fit is wanted; the parsed area is thrown away.
  AreasLine(line, shape.areas);
  return shape;
}

ListRead ReadAreaList(std::string_view bytes, const ReadOptions& options) {
  ListRead out;
  Findings findings(options.maxFindings);
  const ListText text = PrepareText(bytes, options.encoding);
  out.encoding = text.encoding;
  if (text.notText) {
    out.format = ListFormat::NotText;
    // Put straight into the result, so it is there even when maxFindings is 0.
    out.findings.push_back(*text.notText);
    return out;
  }
  std::string why;
  const ListFormat format = Tell(text, why);
  if (format == ListFormat::CannotTell) {
    out.format = format;
    findings.Add({FindingKind::CannotTell, 0, NoArea, why, "cannot tell what kind of list this is: " + why});
    // Each line that fits nothing is named all the same.
    for (const TextLine& line : text.lines) {
      // Lines that would do in an echo list are passed over, so only those that no echo list could
      // hold are named.
      if (IsComment(line.text) || EchoLine(line.text).what == Parsed::Area) continue;
      const std::string shown = Sanitise(TrimBlanks(line.text));
      findings.Add({FindingKind::Unfit, line.number, NoArea, shown,
                    LineNo(line.number) + " fits no list: " + shown});
    }
  } else {
    Reader(text, out, findings).Read(format);
  }
  out.unfitLines = findings.unfit();
  out.findings = findings.Take();
  return out;
}

// Does not measure the tag itself: the caller has to have found it too long.
Finding LongTag(const NetworkArea& area, size_t maxLength) {
  const std::string tag = Sanitise(area.tag);
  return {FindingKind::TagTooLong, area.line, NoArea, tag,
          LineNo(area.line) + ": the tag " + tag + " is longer than " + std::to_string(maxLength) +
              " characters: refused"};
}

void MergeFindings(std::vector<Finding>& findings, std::vector<Finding> more) {
  if (more.empty()) return;
  std::vector<Finding> merged;
  merged.reserve(findings.size() + more.size());
  const auto order = [](const Finding& f) { return f.line == 0 ? UINT32_MAX : f.line; };
  std::merge(std::make_move_iterator(findings.begin()), std::make_move_iterator(findings.end()),
             std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()), std::back_inserter(merged),
             [&](const Finding& a, const Finding& b) { return order(a) < order(b); });
  findings = std::move(merged);
}

void RefuseLongTags(ListRead& list, size_t maxLength) {
  // Leaves the list untouched when no tag is too long, which is decided before anything is moved.
  if (std::none_of(list.areas.begin(), list.areas.end(), [&](const NetworkArea& a) { return a.tag.size() > maxLength; }))
    return;
  std::vector<NetworkArea> kept;
  std::vector<Finding> refused;
  for (NetworkArea& a : list.areas) {
    // A tag of exactly maxLength bytes stays: with 5, NEWS1 is kept and NEWS12 refused. The
    // refusals are merged in without regard to the maxFindings of the read.
    if (a.tag.size() <= maxLength)
      kept.push_back(std::move(a));
    else
      refused.push_back(LongTag(a, maxLength));
  }
  list.areas = std::move(kept);
  MergeFindings(list.findings, std::move(refused));
}

}  // namespace zantor::formats
