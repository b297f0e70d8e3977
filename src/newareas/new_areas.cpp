#include "newareas/new_areas.h"

#include <algorithm>
#include <cstdint>

#include "records/choices.h"
#include "records/file_area.h"
#include "records/layout.h"

namespace zantor::newareas {

namespace {

using areas::AreaFileType;
using formats::UpperAscii;
namespace file = records::file;

// The codes of the message kinds and bases (records/choices.h).
constexpr uint8_t EchoMail = 2, PvtEchoMail = 3;
constexpr uint8_t HudsonBase = 0, SquishBase = 1, MsgBase = 2, JamBase = 3;
constexpr uint8_t PublicOnly = 2;
constexpr uint16_t BlankSysopLevel = 32000;
// The blank template's paths; their last parts are the new area's name.
constexpr std::string_view BlankMessagePath = "C:\\MSGS\\AREA", BlankFileLocation = "C:\\FILES\\AREA\\",
                           BlankListFile = "C:\\FILES\\AREA\\FILES.BBS";

bool IsFiles(const AreaFileType& type) { return type.messages == nullptr; }

const records::Field* FieldOf(const AreaFileType& type, std::string_view name) {
  const areas::Setting* s = type.Find(name);
  return s ? &s->field : nullptr;
}

// The characters a text setting takes (its field less the zero byte).
size_t LengthOf(const records::Field& f) { return f.size > 0 ? f.size - 1u : 0u; }

// The message base a list names; nothing where it names none (an echo list).
std::optional<uint8_t> BaseCode(formats::BaseKind kind) {
  switch (kind) {
    case formats::BaseKind::Squish: return SquishBase;
    case formats::BaseKind::Jam: return JamBase;
    case formats::BaseKind::Msg: return MsgBase;
    case formats::BaseKind::Hudson: return HudsonBase;
    case formats::BaseKind::Unknown:
    case formats::BaseKind::Passthrough: break;
  }
  return std::nullopt;
}

// The record of AKA.PRO with the list's address ("21:1/100", perhaps with
// "@fsxnet" after it); nothing where none has it.
std::optional<size_t> AkaOf(const std::string& address, const records::AkaAddresses* akas) {
  if (!akas || address.empty()) return std::nullopt;
  const auto numbers = records::ParseAka(std::string_view(address).substr(0, address.find('@')));
  if (!numbers) return std::nullopt;
  return akas->IndexOf(*numbers);
}

// The description cut to Length, its trailing blanks dropped; the tag
// where it is empty.
std::string NameOf(const formats::NetworkArea& a, size_t length) {
  std::string name = (a.description.empty() ? a.tag : a.description).substr(0, length);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest DOS name DosNames::Make gives.
constexpr size_t DosNameLength = 8;

// What a record for one area of the list is made of, and how it is made.
class Maker {
 public:
  Maker(const Request& rq, const AreasInUse& inUse)
      : rq_(rq), inUse_(inUse), type_(inUse.type()), files_(IsFiles(type_)), names_(&inUse.names()) {
    if (!files_) {
      const records::MsgAreaLayout& l = *type_.messages;
      echoTag_ = FieldOf(type_, "echoTag");
      qwkName_ = FieldOf(type_, "qwkName");
      replyBoard_ = FieldOf(type_, "replyBoard");
      msg_ = &l;
    }
  }

  // The record of area A, numbered Number (0 where it is not known), into
  // Rec; or why it is refused.
  std::optional<formats::Finding> Make(const formats::NetworkArea& a, uint32_t number, uint8_t* rec,
                                       std::string& name, std::string& path) {
    std::fill_n(rec, type_.recordSize, 0);
    std::copy_n(rq_.templ.begin(), std::min(rq_.templ.size(), type_.recordSize), rec);
    if (files_) {
      const std::string dosName = names_.Make(a.tag);
      const std::string_view location = records::TextView(rec, file::fileLocation);
      path = location.empty() ? formats::ReplaceLastPart(BlankFileLocation, dosName)
                              : formats::ReplaceLastPart(location, dosName);
      const std::string_view list = records::TextView(rec, file::listFile);
      const std::string listFile = list.empty() ? std::string() : formats::ReplaceDirectoryOfFile(list, dosName);
      if (auto refused = TooLong(a, path, file::fileLocation)) return refused;
      if (auto refused = TooLong(a, listFile, file::listFile)) return refused;
      records::SetText(rec, file::name, name);
      records::SetText(rec, file::fileLocation, path);
      records::SetText(rec, file::listFile, listFile);
      return std::nullopt;
    }
    const records::MsgAreaLayout& l = *msg_;
    if (const auto base = BaseCode(a.base)) records::SetU8(rec, l.msgBase, *base);
    const std::string_view was = records::TextView(rec, l.path);
    if (records::GetU8(rec, l.msgBase) == HudsonBase)
      path.clear();  // the Hudson base keeps every board in one set of files
    else
      path = formats::ReplaceLastPart(was.empty() ? BlankMessagePath : was, names_.Make(a.tag));
    if (auto refused = TooLong(a, path, l.path)) return refused;
    records::SetText(rec, l.name, name);
    records::SetText(rec, l.path, path);
    records::SetText(rec, *echoTag_, a.tag);
    if (const uint8_t kind = records::GetU8(rec, l.msgKind); kind != EchoMail && kind != PvtEchoMail)
      records::SetU8(rec, l.msgKind, EchoMail);
    if (const auto aka = AkaOf(a.address, rq_.akas); aka && *aka <= UINT16_MAX)
      records::SetU16(rec, l.akaIndex, static_cast<uint16_t>(*aka));
    // A QWK name is one area's: the tag's, where no other area has it.
    std::string qwk = UpperAscii(std::string_view(a.tag).substr(0, LengthOf(*qwkName_)));
    const bool free = !inUse_.QwkInUse(qwk) && qwk_.insert(qwk).second;
    records::SetText(rec, *qwkName_, free ? std::string_view(a.tag).substr(0, qwk.size()) : std::string_view(""));
    if (number > 0 && number <= UINT16_MAX) records::SetU16(rec, l.areaNumber, static_cast<uint16_t>(number));
    // A template whose replies stay in itself gives each copy its own.
    if (replyBoard_ && rq_.templateNumber > 0 &&
        records::GetI16(rec, *replyBoard_) == static_cast<int64_t>(rq_.templateNumber))
      records::SetI16(rec, *replyBoard_, number <= INT16_MAX ? static_cast<int16_t>(number) : int16_t{0});
    return std::nullopt;
  }

  // The name field's characters.
  size_t nameLength() const { return LengthOf(files_ ? file::name : msg_->name); }
  // The echo tag field's characters; no limit for file areas.
  size_t tagLength() const { return files_ ? SIZE_MAX : LengthOf(*echoTag_); }

 private:
  static std::optional<formats::Finding> TooLong(const formats::NetworkArea& a, const std::string& path,
                                                 const records::Field& f) {
    if (path.size() <= LengthOf(f)) return std::nullopt;
    const std::string tag = formats::Sanitise(a.tag);
    return formats::Finding{formats::FindingKind::PathTooLong, a.line, formats::NoArea, tag,
                            "line " + std::to_string(a.line) + ": the " + std::string(f.name) + " " +
                                formats::Sanitise(path) + " made for " + tag + " is longer than " +
                                std::to_string(LengthOf(f)) + " characters: refused"};
  }

  const Request& rq_;
  const AreasInUse& inUse_;
  const AreaFileType& type_;
  const bool files_;
  formats::DosNames names_;
  std::unordered_set<std::string> qwk_;  // the new areas' QWK names, upper case
  const records::MsgAreaLayout* msg_ = nullptr;
  const records::Field *echoTag_ = nullptr, *qwkName_ = nullptr, *replyBoard_ = nullptr;
};

// "an echo list holds message areas, not the file areas of FILECFG.PRO".
std::string OtherKind(const formats::ListRead& list, const AreaFileType& type) {
  const bool files = IsFiles(type);
  return std::string(formats::ListFormatName(list.format)) + " holds " + (files ? "message" : "file") +
         " areas, not the " + (files ? "file" : "message") + " areas of " + std::string(type.fileName);
}

}  // namespace

std::optional<std::string> WhyNoImport(const AreaFileType& type) {
  if (IsFiles(type) || type.Find("echoTag")) return std::nullopt;
  return std::string(type.fileName) + " has no place for an echo tag: a network's areas go into MESSAGES.PB";
}

std::string_view EchoTagOf(const AreaFileType& type, const uint8_t* record) {
  const records::Field* f = IsFiles(type) ? nullptr : FieldOf(type, "echoTag");
  return f ? records::TextView(record, *f) : std::string_view();
}

AreasInUse::AreasInUse(const AreaFileType& type) : type_(type) {
  if (!IsFiles(type)) {
    echoTag_ = FieldOf(type, "echoTag");
    qwkName_ = FieldOf(type, "qwkName");
    path_ = &type.messages->path;
  }
}

void AreasInUse::Add(const uint8_t* record) {
  const size_t number = count_++;
  std::string_view echo;
  if (IsFiles(type_)) {
    const std::string_view location = records::TextView(record, file::fileLocation);
    echo = formats::LastPartOf(location);
    names_.AddPath(location);
    // The listing file is mostly in the area's own directory.
    if (const std::string_view list = formats::DirectoryOf(records::TextView(record, file::listFile));
        formats::LastPartOf(list) != echo)
      names_.AddPath(list);
    if (!location.empty()) lastEcho_ = number;
    if (const std::string_view name = records::TextView(record, file::name);
        !echo.empty() && echo.size() <= DosNameLength && IsDigit(echo.back()) && !name.empty())
    {
      numbered_.push_back({std::hash<std::string_view>{}(name), number, Keep(UpperAscii(echo)), Keep(name)});
      numberedSorted_ = false;
    }
  } else {
    names_.AddPath(records::TextView(record, *path_));
    if (echoTag_) echo = records::TextView(record, *echoTag_);
    if (qwkName_)
      if (const std::string_view qwk = records::TextView(record, *qwkName_); !qwk.empty()) {
        qwk_.insert(Keep(UpperAscii(qwk)));  // (a name twice leaves a few bytes unused in the pool)
      }
    if (!echo.empty()) lastEcho_ = number;
  }
  if (!echo.empty()) echoes_.try_emplace(Keep(UpperAscii(echo)), number);
}

std::string_view AreasInUse::Keep(std::string_view text) {
  char* kept = static_cast<char*>(pool_.allocate(text.size(), 1));
  std::copy(text.begin(), text.end(), kept);
  return {kept, text.size()};
}

void AreasInUse::AddRecords(std::span<const uint8_t> records) {
  const size_t more = records.size() / type_.recordSize;
  echoes_.reserve(echoes_.size() + more);
  names_.Reserve(count_ + more);
  if (!IsFiles(type_)) qwk_.reserve(qwk_.size() + more);
  for (size_t at = 0; at + type_.recordSize <= records.size(); at += type_.recordSize) Add(records.data() + at);
}

std::optional<size_t> AreasInUse::Holder(std::string_view tag, std::string_view name) const {
  if (auto it = echoes_.find(UpperAscii(tag)); it != echoes_.end()) return it->second;
  if (!IsFiles(type_)) return std::nullopt;
  // A file area is found by the DOS name the import gives its directory:
  // as it is, or numbered as DosNames::Make numbers it (digits in the place
  // of its last letters) for an area of the name the import gives.
  const std::string base = formats::DosNameOf(tag);
  if (auto it = echoes_.find(base); it != echoes_.end()) return it->second;
  const auto byHash = [](const Numbered& a, const Numbered& b) {
    return a.nameHash != b.nameHash ? a.nameHash < b.nameHash : a.record < b.record;
  };
  if (!numberedSorted_) {
    std::sort(numbered_.begin(), numbered_.end(), byHash);
    numberedSorted_ = true;
  }
  const uint64_t hash = std::hash<std::string_view>{}(name);
  for (auto at = std::lower_bound(numbered_.begin(), numbered_.end(), hash,
                                  [](const Numbered& n, uint64_t h) { return n.nameHash < h; });
       at != numbered_.end() && at->nameHash == hash; ++at) {
    if (at->name != name) continue;
    // Each split of the directory into a stem and a number from 1 up.
    const std::string_view d = at->directory;
    for (size_t digits = 1; digits < d.size() && IsDigit(d[d.size() - digits]); ++digits) {
      const std::string_view stem = d.substr(0, d.size() - digits);
      if (d[stem.size()] != '0' && stem == std::string_view(base).substr(0, std::min(base.size(), DosNameLength - digits)))
        return at->record;
    }
  }
  return std::nullopt;
}

std::vector<uint8_t> BlankTemplate(const AreaFileType& type) {
  std::vector<uint8_t> rec(type.recordSize, 0);
  uint8_t* r = rec.data();
  if (IsFiles(type)) {
    records::SetText(r, file::fileLocation, BlankFileLocation);
    records::SetText(r, file::listFile, BlankListFile);
    return rec;
  }
  const records::MsgAreaLayout& l = *type.messages;
  records::SetU8(r, l.msgKind, EchoMail);
  records::SetU8(r, l.msgType, PublicOnly);
  records::SetU8(r, l.msgBase, SquishBase);
  records::SetU16(r, l.sysopLevel, BlankSysopLevel);
  records::SetText(r, l.path, BlankMessagePath);
  return rec;
}

NewAreas MakeNewAreas(const Request& rq, const AreasInUse& inUse) {
  const AreaFileType& type = inUse.type();
  const formats::ListRead& list = *rq.list;
  NewAreas out;
  out.recordSize = type.recordSize;
  if (auto why = WhyNoImport(type)) {
    out.refusal = *why;
    return out;
  }
  out.findings = list.findings;
  const bool files = IsFiles(type);
  const auto ours = [&](const formats::NetworkArea& a) { return a.fileArea == files; };
  if (!list.areas.empty() && std::none_of(list.areas.begin(), list.areas.end(), ours)) {
    out.refusal = OtherKind(list, type);
    return out;
  }

  Maker maker(rq, inUse);
  std::vector<formats::Finding> refused;
  out.areas.reserve(list.areas.size());
  for (size_t i = 0; i < list.areas.size(); ++i) {
    const formats::NetworkArea& a = list.areas[i];
    if (!ours(a)) continue;
    if (a.tag.size() > maker.tagLength()) {
      refused.push_back(formats::LongTag(a, maker.tagLength()));
      continue;
    }
    ListedArea listed;
    listed.index = i;
    listed.tag = a.tag;
    listed.name = NameOf(a, maker.nameLength());
    if (const auto holder = inUse.Holder(a.tag, listed.name)) {
      listed.mark = Mark::Have;
      listed.holder = *holder;
    } else if (!rq.picked || (i < rq.picked->size() && (*rq.picked)[i])) {
      const size_t made = out.made();
      const uint32_t number = rq.firstNumber > 0 ? rq.firstNumber + static_cast<uint32_t>(made) : 0;
      out.records.resize(out.records.size() + type.recordSize);
      if (auto why = maker.Make(a, number, &out.records[made * type.recordSize], listed.name, listed.path)) {
        out.records.resize(made * type.recordSize);
        refused.push_back(std::move(*why));
        continue;
      }
      listed.made = made;
    }
    out.areas.push_back(std::move(listed));
  }
  formats::MergeFindings(out.findings, std::move(refused));
  return out;
}

}  // namespace zantor::newareas
