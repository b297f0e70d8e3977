/*
 * Looks up a setting by walking the file's rows in order and taking the first match, by name or by
 * global-change key.
 */
#include "areas/area_types.h"

namespace zantor::areas {

const Setting* AreaFileType::Find(std::string_view name) const {
  for (const Setting& f : settings)
    if (f.name == name) return &f;
  return nullptr;
}

const Setting* AreaFileType::FindKey(char key, int* element, const GlobalKey** globalKey) const {
  for (const Setting& f : settings)
    if (const GlobalKey* k = f.Key(key)) {
      // Both outputs are optional and stay untouched when no row has the key.
      if (element) *element = k->element;
      if (globalKey) *globalKey = k;
      return &f;
    }
  return nullptr;
}

}  // namespace zantor::areas
