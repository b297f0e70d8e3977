/*
 * Turns a stored code into a view of its list text, cut before the padding, without copying.
 */
#include "records/choices.h"

namespace zantor::records {

std::optional<std::string_view> ChoiceText(const ChoiceField& choice, uint8_t code) {
  if (code >= choice.texts.size()) return std::nullopt;
  std::string_view t = choice.texts[code];
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace zantor::records
