#include "msgareas/msg_global_change.h"

#include <string_view>

#include "msgareas/field_menu.h"

namespace zantor::msgareas {

namespace {

using desktop::Change;
using desktop::ChangeRow;
using desktop::Entry;
using desktop::Question;

// How a row takes its value, besides a prompt.
enum class Pick : uint8_t { None, Choice, Aka };

// One row of the table: the setting by name, so that it holds for every
// layout. A row with one prompt asks with its setting's editor and length.
struct MsgRow {
  char key;
  ui::PromptWindow window;
  std::vector<Question> questions;  // or the prompt of the setting's own question
  std::string_view confirm;       // MESSAGES.PB
  std::string_view confirmOlder;  // MSGAREAS.PB; empty: the same
  std::string_view field;
  Change change;
  int byteIndex = 0;
  Pick pick = Pick::None;  // Choice: the setting's list
  bool showNewText = false;
};

// The question of a row whose setting gives the editor and length.
Question Ask(std::string_view prompt) { return Question{{prompt}, Entry::Text, 0}; }
Question Capitals(std::string_view prompt, int length, bool keepLast = false) {
  return Question{{prompt}, Entry::Text, length, true, keepLast};
}
const Question PickIt{{}, Entry::Pick};
const Question Flags{{}, Entry::Flags};

constexpr ui::PromptWindow DriveWindow{25, 10, 65, 14}, Wide{1, 10, 76, 14}, Level{10, 10, 65, 14},
    Sysop{10, 10, 55, 14}, Group1{25, 10, 55, 14}, Group{25, 10, 60, 14}, YesNoWindow{25, 10, 55, 16},
    Days{25, 10, 65, 14}, Limit{25, 10, 65, 14}, None{0, 0, 0, 0};

constexpr std::string_view PickConfirm = "   Update MESSAGES.PB  ", PickConfirmOlder = "   Update MSGAREAS.PB    ";
constexpr std::string_view LevelConfirm = "   Update MESSAGES.PB with new Level ",
                           LevelConfirmOlder = "   Update MSGAREAS.PB with new Level ";
constexpr std::string_view GroupConfirm = "   Update MESSAGES.PB with new Group number   ",
                           GroupConfirmOlder = "   Update MSGAREAS.PB with new Group number   ";

// Texts keep their case and take what their field holds besides its zero
// byte: the origin line 61 characters, the sysop name 35 (in either layout
// the two bytes after it are the host's reply area).
const std::vector<MsgRow>& Table() {
  static const std::vector<MsgRow> rows = {
      {'1', DriveWindow, {Capitals(" Enter new drive for area path", 1)}, "   Update MESSAGES.PB with new drive ", {},
       "path", Change::Drive},
      // The replacement text starts with the one entered last time.
      {'2', Wide, {Capitals(" Enter path to Update ", 70), Capitals(" Enter path to replace old path ", 70, true)},
       "   Update Messages.PB with new drive and path  ", {}, "path", Change::ReplacePart, 0, Pick::None, true},
      {'A', None, {PickIt}, PickConfirm, PickConfirmOlder, "msgKind", Change::Number, 0, Pick::Choice},
      {'B', None, {PickIt}, PickConfirm, PickConfirmOlder, "msgType", Change::Number, 0, Pick::Choice},
      {'C', None, {PickIt}, PickConfirm, PickConfirmOlder, "nameOption", Change::Number, 0, Pick::Choice},
      {'D', None, {PickIt}, PickConfirm, PickConfirmOlder, "msgBase", Change::Number, 0, Pick::Choice},
      {'E', Level, {Ask(" Enter level needed to read messages in this area")}, LevelConfirm,
       LevelConfirmOlder, "readLevel", Change::Number},
      {'F', Level, {Ask(" Enter level needed to write messages in this area")}, LevelConfirm,
       LevelConfirmOlder, "writeLevel", Change::Number},
      {'G', Level, {Ask(" Enter level needed for sysop access in this area")}, LevelConfirm,
       LevelConfirmOlder, "sysopLevel", Change::Number},
      {'H', Wide, {Ask(" Enter new Origin line ")}, "   Update Messages.PB with new origin line  ", {},
       "originLine", Change::Text},
      {'I', None, {PickIt}, "   Update MESSAGES.PB with new AKA number   ",
       "   Update MSGAREAS.PB with new AKA number   ", "akaIndex", Change::Number, 0, Pick::Aka},
      {'J', Sysop, {Ask("  Enter Sysop name  ")}, "   Update MESSAGES.PB with new Sysop name  ",
       "   Update MSGAREAS.PB with new Sysop name   ", "sysopName", Change::Text},
      {'K', Group1, {Ask("  Enter Group 1  Number  ")}, GroupConfirm, GroupConfirmOlder, "groups",
       Change::ByteOf, 0},
      {'L', Group, {Ask("  Enter Group 2  Number  ")}, GroupConfirm, GroupConfirmOlder, "groups",
       Change::ByteOf, 1},
      {'M', Group, {Ask("  Enter Group 3  Number  ")}, GroupConfirm, GroupConfirmOlder, "groups",
       Change::ByteOf, 2},
      {'N', Group, {Ask("  Enter Group 4  Number  ")}, GroupConfirm,
       "   Update MGSAREAS.PB with new Group number   ", "groups", Change::ByteOf, 3},
      {'O', YesNoWindow, {Question{{"  In All Groups YES or NO", ""}, Entry::YesNo}},
       "   Update MESSAGES.PB with new all groups flag  ", "   Update MSGAREAS.PB with new all groups flag  ",
       "allGroups", Change::Number},
      {'P', None, {Flags}, {}, {}, "readFlags", Change::Flags},
      {'Q', None, {Flags}, {}, {}, "writeFlags", Change::Flags},
      {'R', None, {Flags}, {}, {}, "sysopFlags", Change::Flags},
      {'S', Days, {Ask("  Enter Max days to keep unread MAIL ")},
       "   Update MESSAGES.PB with new MAX days for unread mail ", {}, "killUnreadDays", Change::Number},
      {'T', Days, {Ask("  Enter MAX days to keep received mail")},
       "   Update MESSAGES.PB with new MAX days to keep received mail  ", {}, "killRcvdDays", Change::Number},
      {'U', Limit, {Ask("  Enter MAX messages for this area")},
       "   Update Messages.PB  with new MAX messages for this areas ", {}, "maxMsgs", Change::Number},
  };
  return rows;
}

void DrawMenu(platform::Console& con) { DrawMessageAreaFieldMenu(con.screen()); }

}  // namespace

std::vector<ChangeRow> MsgChangeRows(const areas::AreaFileType& settings, AkaLines& aka) {
  std::vector<ChangeRow> rows;
  for (const MsgRow& m : Table()) {
    const areas::Setting& setting = *settings.Find(m.field);
    ChangeRow r;
    r.key = m.key;
    r.window = m.window;
    for (const Question& q : m.questions) r.questions.push_back(desktop::AsItsSettingAsks(q, setting));
    r.confirm = m.confirm;
    r.confirmOtherLayout = m.confirmOlder;
    r.field = setting.field;
    r.change = m.change;
    r.byteIndex = m.byteIndex;
    r.showNewText = m.showNewText;
    if (m.pick == Pick::Choice)
      r.pick = [list = setting.list](ui::Popups& p) -> std::optional<int32_t> { return ChoiceList(p.machine, list); };
    if (m.pick == Pick::Aka)
      r.pick = [&aka](ui::Popups& p) -> std::optional<int32_t> {
        const std::optional<uint16_t> picked = AkaPicker(p.machine, aka);
        if (!picked) return std::nullopt;
        return *picked;
      };
    rows.push_back(std::move(r));
  }
  return rows;
}

void MsgGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type,
                     bool older, MsgChangeState& state) {
  const std::vector<ChangeRow> rows = MsgChangeRows(type, state.aka);
  desktop::ChangeTable table{rows, DrawMenu, {}, false};
  desktop::GlobalChange(desk, popups, table, state.dialogue, older);
}

}  // namespace zantor::msgareas
