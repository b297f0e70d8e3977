// The texts of the four coded fields of a message area. The code stored in
// a record is the position of its text in the field's list, from 0; the
// texts are those of the pick lists, trailing blanks included.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zantor::records {

inline constexpr std::array<std::string_view, 4> MsgKindTexts = {"Local", "Netmail", "EchoMail", "Pvt EchoMail"};
inline constexpr std::array<std::string_view, 4> MsgTypeTexts = {"Private/Public", "Private Only  ",
                                                                 "Public Only   ", "To All        "};
// The fourth entry is offered only when MESSAGES.PB exists.
inline constexpr std::array<std::string_view, 4> NameOptionTexts = {
    "Real Names Only           ", "Free Alias                ", "Fixed Alias (or real name)",
    "Fixed Alias (enforced)    "};
inline constexpr std::array<std::string_view, 4> MsgBaseTexts = {"Hudson     ", "Squish     ", "Fido *.MSG ",
                                                                 "JAM        "};

// One coded field: its name in the record layouts, its list and the title
// of its pick list.
struct ChoiceField {
  std::string_view field;
  std::span<const std::string_view> texts;
  std::string_view title;
};

// The pick lists by their number: 1 msgKind, 2 msgType, 3 nameOption,
// 4 msgBase.
inline constexpr std::array<ChoiceField, 4> ChoiceFields = {{
    {"msgKind", MsgKindTexts, " Message Kind "},
    {"msgType", MsgTypeTexts, " Message Type "},
    {"nameOption", NameOptionTexts, " Name Option "},
    {"msgBase", MsgBaseTexts, " Message Base "},
}};

// The text of a code without its trailing blanks; nothing for a code
// outside the list.
std::optional<std::string_view> ChoiceText(const ChoiceField& choice, uint8_t code);

}  // namespace zantor::records
