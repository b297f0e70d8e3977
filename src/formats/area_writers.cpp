/*
 * Writes areas out as an echo list, an AREAS.BBS or a tosser configuration, reporting each area
 * the format cannot hold. All three writers ask CommonRefusal first, then apply the rules of their
 * own format, and hand either a line or a finding to a Writer. The rules mirror the parsers in
 * area_list.cpp, so a change to what those accept needs a matching change here. WriteNa goes over
 * the areas twice, as its columns and its last check depend on the whole list.
 */
#include "formats/area_writers.h"

#include <algorithm>

#include "formats/ftn_syntax.h"
#include "formats/list_text.h"
#include "platform/cp437.h"

namespace zantor::formats {

namespace {

class Writer {
 public:
  explicit Writer(const WriteOptions& options) : options_(options) {}

  void Line(std::string_view text) {
    // Text is held in code page 437 and converted a line at a time; without utf8 the bytes go out
    // as they are.
    out_.text += options_.utf8 ? platform::Cp437ToUtf8(text) : std::string(text);
    out_.text += options_.crlf ? "\r\n" : "\n";
  }
  // Names area Index as not written, or (NotNamed) written as a comment.
  void Finding(size_t index, const NetworkArea& a, std::string_view reason,
               FindingKind kind = FindingKind::Refused) {
    const std::string tag = a.tag.empty() ? "(no tag)" : Sanitise(a.tag);
    // The line number is 0 because the area has no line in the output; its index in the caller's
    // vector identifies it.
    out_.findings.push_back({kind, 0, index, tag, tag + ": " + std::string(reason)});
  }
  ListWritten Take() { return std::move(out_); }

 private:
  // Held by reference, so the options must outlive the Writer.
  const WriteOptions& options_;
  ListWritten out_;
};

bool HasBlank(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsBlank(c); });
}

std::vector<std::string_view> Views(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

// Why an area cannot be written in any of the formats; empty when it can.
std::string_view CommonRefusal(const NetworkArea& a) {
  // The reasons are string literals, so the returned view stays valid after the call.
  if (a.fileArea) return "a file area is no echo area";
  if (a.tag.empty()) return "an area without a tag";
  if (!IsTag(a.tag)) return "the tag has characters the format reads differently";
  if (!IsLinkSequence(Views(a.links))) return "a link is no address";
  return {};
}

// A word of a configuration line that reads back as itself.
bool ConfigWord(std::string_view w) {
  // Each test matches something Tokenise or the option reader treats specially: an opening quote,
  // a comment, an option, a continued line. Backslashes inside a word are plain, so C:\MSG passes.
  return !w.empty() && !HasBlank(w) && !HasControl(w) && w[0] != '"' && w[0] != ';' && w[0] != '-' && w != "#" &&
         w != "\\";
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += " " + w;
  return out;
}

// The description inside -d "...": a double quote as \", a backslash as
// \\ where the reader would otherwise take it with the next character.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      out += "\\\"";
    else if (text[i] == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'))
      out += "\\\\";
    else
      out += text[i];
  }
  return out + "\"";
}

}  // namespace

// A name as an na line holds it: a tab a blank, trimmed, a separator dash
// doubled since the reader drops one.
std::string NaName(std::string_view description) {
  std::string name(TrimBlanks(description));
  for (char& c : name)
    if (c == '\t') c = ' ';
  // Description changes the name just where the reader would drop its leading dash: "- News" is
  // written as "- - News" and reads back as "- News".
  if (!name.empty() && Description(name) != name) name = "- " + name;
  return name;
}

ListWritten WriteNa(const std::vector<NetworkArea>& areas, const WriteOptions& options) {
  Writer w(options);
  std::vector<bool> fits(areas.size());
  size_t width = 0, keywords = 0, written = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    const NetworkArea& a = areas[i];
    std::string_view why = CommonRefusal(a);
    if (why.empty() && HasControl(a.description)) why = "the name has control characters";
    // Tested with a single blank instead of the padding, which is not known yet; the number of
    // blanks does not change how the words are read.
    const LineShape shape = ShapeOf(a.tag + " " + NaName(a.description));
    if (why.empty() && !shape.EchoOnly())
      why = "the line would read as another list's (a tosser keyword, a file echo, an AREAS.BBS line)";
    if (!why.empty()) {
      w.Finding(i, a, why);
      continue;
    }
    fits[i] = true;
    // Only areas that will be written widen the column, so a refused long tag leaves no gap.
    width = std::max(width, a.tag.size());
    keywords += shape.configKeyword;
    ++written;
  }
  // Can only be decided once all areas are counted. One written tag that is no keyword is enough
  // to keep the list from reading as a configuration.
  if (written > 0 && keywords == written) {
    // Lines of tosser keywords alone read as a tosser configuration.
    for (size_t i = 0; i < areas.size(); ++i)
      if (fits[i]) w.Finding(i, areas[i], "a list of tosser keywords alone reads as a tosser configuration");
    return w.Take();
  }
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!fits[i]) continue;
    const NetworkArea& a = areas[i];
    const std::string name = NaName(a.description);
    // Cannot go below one blank, as width is the longest written tag: with width 8, NEWS gets
    // five. An area without a name is written without trailing blanks.
    w.Line(name.empty() ? a.tag : a.tag + std::string(width + 1 - a.tag.size(), ' ') + name);
  }
  return w.Take();
}

ListWritten WriteAreasBbs(const std::vector<NetworkArea>& areas, std::string_view systemLine,
                          const WriteOptions& options) {
  Writer w(options);
  std::string first(systemLine);
  for (char& c : first)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  first = std::string(TrimBlanks(first));
  // A line the reader skips as a comment would make it take the first area as the system's line.
  // So "; My BBS" becomes "- ; My BBS", and an empty line becomes "-".
  if (IsComment(first)) first = std::string(TrimBlanks("- " + first));
  w.Line(first);
  for (size_t i = 0; i < areas.size(); ++i) {
    const NetworkArea& a = areas[i];
    std::string_view why = CommonRefusal(a);
    std::string path;
    if (why.empty()) {
      const bool plainPath = !a.path.empty() && !HasBlank(a.path) && !HasControl(a.path);
      switch (a.base) {
        case BaseKind::Squish:
        case BaseKind::Jam:
          if (!plainPath) why = "the path is empty or has a blank";
          path = (a.base == BaseKind::Squish ? "$" : "!") + a.path;
          break;
        case BaseKind::Msg: {
          // An empty path has no first character to index; plainPath already refuses it.
          const char c = a.path.empty() ? 0 : a.path[0];
          // Such paths would come back as another base, a board number, a passthrough area or a
          // comment: 12 as a path would be read as Hudson board 12.
          if (!plainPath || c == '$' || c == '!' || c == '-' || IsComment(a.path) || AllDigits(a.path) ||
              SameTag(a.path, "P"))
            why = "the path is empty, has a blank or reads as another kind of base";
          path = a.path;
          break;
        }
        case BaseKind::Hudson:
          if (a.board < 1 || a.board > 200) why = "a Hudson board number is 1 to 200";
          path = std::to_string(a.board);
          break;
        case BaseKind::Passthrough: path = "P"; break;
        case BaseKind::Unknown: why = "the message base kind is unknown"; break;
      }
    }
    if (!why.empty()) {
      w.Finding(i, a, why);
      continue;
    }
    w.Line(path + " " + a.tag + Joined(a.links));
  }
  return w.Take();
}

ListWritten WriteFidoconfig(const std::vector<NetworkArea>& areas, const WriteOptions& options) {
  Writer w(options);
  for (size_t i = 0; i < areas.size(); ++i) {
    const NetworkArea& a = areas[i];
    std::string_view why = CommonRefusal(a);
    std::string_view base;
    if (why.empty()) {
      switch (a.base) {
        case BaseKind::Squish: base = "Squish"; break;
        case BaseKind::Jam: base = "Jam"; break;
        case BaseKind::Msg: base = "Msg"; break;
        case BaseKind::Passthrough: break;
        case BaseKind::Hudson:
          // The '#' followed by a blank makes the line a comment to the reader, so the area is
          // noted in the file without being read back.
          w.Line("# " + a.tag + ": board " + std::to_string(a.board) +
                 " of a Hudson message base, which this format cannot name");
          w.Finding(i, a, "a Hudson message base, which this format cannot name: written as a comment",
                    FindingKind::NotNamed);
          // Goes on with the next area, past the checks below, since the line and its finding are
          // already done.
          continue;
        case BaseKind::Unknown: why = "the message base kind is unknown"; break;
      }
    }
    const bool passthrough = a.base == BaseKind::Passthrough;
    // A path spelled "passthrough" in any letter case would turn a real area into a passthrough
    // one when read.
    if (why.empty() && !passthrough && (!ConfigWord(a.path) || SameTag(a.path, "passthrough")))
      why = "the path is empty, has a blank or reads as something else";
    // The reader trims a description and turns tabs into blanks, so such a name would not come
    // back as it was.
    if (why.empty() && (HasControl(a.description) || a.description.find('\t') != std::string::npos ||
                        TrimBlanks(a.description) != a.description))
      why = "the name has control characters or blanks at an end";
    if (why.empty() && !a.address.empty() && !IsAddress(a.address)) why = "the address is no address";
    if (!why.empty()) {
      w.Finding(i, a, why);
      continue;
    }
    std::string line = "EchoArea " + a.tag + " " + (passthrough ? std::string("passthrough") : a.path);
    // Written for Msg as well, although the reader assumes Msg when neither the line nor the
    // defaults name a base.
    if (!passthrough) line += " -b " + std::string(base);
    if (!a.description.empty()) line += " -d " + Quoted(a.description);
    if (!a.address.empty()) line += " -a " + a.address;
    w.Line(line + Joined(a.links));
  }
  return w.Take();
}

}  // namespace zantor::formats
