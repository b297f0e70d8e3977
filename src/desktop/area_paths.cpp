/*
 * Works out what kind of thing on disk an area's path setting must name, and turns the result of
 * looking a path up into a standing. PathUseOf reads the record only for a message base's path,
 * through MessageBaseOf, so the same setting can call for different uses in two records.
 */
#include "desktop/area_paths.h"

#include "platform/cp437.h"

namespace zantor::desktop {

formats::BaseKind MessageBaseOf(const areas::AreaFileType& type, const uint8_t* record) {
  using formats::BaseKind;
  if (!type.messages) return BaseKind::Unknown;
  // In the order of the msgBase list: Hudson, Squish, Fido *.MSG, JAM.
  static constexpr BaseKind Kinds[] = {BaseKind::Hudson, BaseKind::Squish, BaseKind::Msg, BaseKind::Jam};
  const uint8_t code = records::GetU8(record, type.messages->msgBase);
  // Code 3 gives Jam; 4 and above lie past the table and give Unknown, which PathUseOf takes as a
  // directory.
  return code < std::size(Kinds) ? Kinds[code] : BaseKind::Unknown;
}

std::optional<formats::PathUse> PathUseOf(const areas::AreaFileType& type, const areas::Setting& setting,
                                          const uint8_t* record) {
  using areas::PathKind;
  using formats::PathUse;
  switch (setting.path) {
    case PathKind::None: return std::nullopt;
    case PathKind::Directory: return PathUse::Directory;
    case PathKind::File: return PathUse::File;
    case PathKind::MessageBase:
      switch (MessageBaseOf(type, record)) {
        case formats::BaseKind::Squish: return PathUse::SquishBase;
        case formats::BaseKind::Jam: return PathUse::JamBase;
        default: return PathUse::Directory;
      }
  }
  return std::nullopt;
}

PathStanding StandingOf(const formats::AreaPath& path, bool mapKnown) {
  using formats::PathState;
  switch (path.directory.state) {
    case PathState::NotDosPath: return PathStanding::NotDosPath;
    // NotMapped counts as a finding only when the map is known.
    case PathState::NotMapped: return mapKnown ? PathStanding::NotMapped : PathStanding::NotLookedFor;
    case PathState::Missing: return PathStanding::Missing;
    case PathState::Exists: return path.directory.isDirectory ? PathStanding::There : PathStanding::NotDirectory;
  }
  return PathStanding::NotLookedFor;
}

std::string LinuxNameOnScreen(std::string_view name) {
  std::string out;
  for (const char32_t c : platform::Utf8Decode(name)) {
    // Control characters, DEL and U+FFFD skip the conversion and, like characters without a CP437
    // byte, become one '?' each: "a\tb" gives "a?b".
    const auto b = c < 0x20 || c == 0x7F || c == 0xFFFD ? std::nullopt : platform::UnicodeToCp437(c);
    out += static_cast<char>(b ? *b : '?');
  }
  return out;
}

}  // namespace zantor::desktop
