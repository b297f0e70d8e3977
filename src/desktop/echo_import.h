// Alt-I of a desktop: a network's list of areas (an echo list, a file echo
// list, an AREAS.BBS, a tosser's configuration; formats/area_list.h) read
// from a file of the host directory, shown as a pick list with a mark for
// each area ("new", or "have" where a line of the desktop already holds
// it), and the tagged new ones added as lines of their own records below
// the highlighted line. The records are made as --import makes them
// (newareas/new_areas.h), copies of the highlighted area: the same list
// gives the same names, tags and paths either way. Nothing is written
// until the desktop's F2.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/area_desktop.h"
#include "formats/area_list.h"
#include "newareas/new_areas.h"
#include "platform/key_table.h"
#include "records/aka.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

// The widest tag column of the pick list; a longer tag is cut there.
constexpr size_t PickTagWidth = 24;
// The most lines of findings a box shows (with its name, last line and
// button it fits the screen); a last line counts the findings left out.
constexpr size_t FindingLinesShown = 14;

// What the pick list of one list shows and adds.
class EchoImport {
 public:
  explicit EchoImport(AreaDesktop& desk);
  EchoImport(const EchoImport&) = delete;
  EchoImport& operator=(const EchoImport&) = delete;

  // Reads the list at Name (relative to the host directory: a regular file,
  // not a FIFO, at most 16 MB, not through a link that is not followed)
  // and the records the desktop's lines stand for (the file as loaded, or
  // a box), and makes the pick list's lines. False, after a box saying
  // why, when there is nothing to pick: the file cannot be read, holds no
  // list, or a list of the other kind of areas. The list's findings (lines
  // that fit no format, tags named twice or too long, passthrough areas)
  // get a box first; the rest can still be picked.
  bool Read(std::string_view name);

  // The pick list's lines: "new " or "have", the tag, the description.
  ui::StringList& lines() { return pick_; }
  // The file's name, as the title and the box name it.
  const std::string& listName() const { return shownName_; }

  // Alt-T: every new area tagged, the others untagged.
  void TagNew();
  // + (Tag true) and -: tags (untags) the areas whose tag or name matches
  // Pattern (* and ?, letter case ignored).
  void TagMatching(std::string_view pattern, bool tag);
  // *: every tag the other way round.
  void InvertTags();
  // Enter: the tagged new areas as new lines of the desktop below the line
  // highlighted when Alt-I was pressed, in the list's order, one step of
  // the undo history; the highlight on the first. How many were added: 0
  // when none was tagged, or (after a box) when the list would grow beyond
  // the areas its file can hold.
  size_t AddTagged();

  // Shows the pick list over the desktop until Enter adds areas or Esc
  // (Alt-F10) leaves it; then the box of what was added. What was added.
  size_t Run();

  // The keys of the pick list, in the order of the key help and the
  // manual page.
  using Key = platform::KeyRow<EchoImport>;
  static std::span<const Key> Keys();

 private:
  static platform::Reaction Enter(EchoImport& e, platform::Key);
  static platform::Reaction TagNewKey(EchoImport& e, platform::Key);
  static platform::Reaction Pattern(EchoImport& e, platform::Key k);
  static platform::Reaction Invert(EchoImport& e, platform::Key);
  static platform::Reaction Help(EchoImport& e, platform::Key);
  static platform::Reaction Leave(EchoImport& e, platform::Key);
  // The desktop's records as new areas are compared with: every line's
  // but a placeholder's, in list order; false after a box.
  bool ReadAreasInUse();
  // What the new areas are made of: the list, the template, the place of
  // the first and AKA.PRO; every new area of the list.
  newareas::Request Request() const;
  // The findings in a box (as many as FindingLinesShown hold), Last after
  // them.
  void ShowFindings(const std::vector<formats::Finding>& findings, std::string_view last);
  bool IsNew(const ui::StringList::Line& line) const;

  AreaDesktop& desk_;
  const areas::AreaFileType& type_;
  std::string shownName_;
  formats::ListRead list_;
  newareas::AreasInUse inUse_;
  std::vector<uint8_t> template_;
  uint32_t templateNumber_ = 0;
  int after_ = 0;  // the desktop's highlighted line when Alt-I was pressed
  std::vector<uint8_t> akas_;
  records::AkaAddresses akaView_;
  std::vector<newareas::ListedArea> listed_;  // a pick line's data is its index here
  ui::StringList pick_;
  ui::ListBrowser* browser_ = nullptr;  // while the pick list runs
  std::string pattern_;
  size_t added_ = 0;
};

// Alt-I: asks "Echo list:" (the name given last offered again), reads it (EchoImport::Read) and runs the pick
// list. In a file without echo tags (MSGAREAS.PB) a box says so and
// nothing is read.
void ImportEchoList(AreaDesktop& desk);

}  // namespace zantor::desktop
