/*
 * Copies each row of the character table into a string, with an explicit length.
 */
#include "core/char_sets.h"

namespace canvaro::core {

CharSets BuildCharSets() {
  CharSets sets;
  for (int s = 0; s < kCharSetCount; ++s) {
    sets[s].assign(reinterpret_cast<const char*>(kCharSetTable[s]), kCharsPerSet);
  }
  return sets;
}

}  // namespace canvaro::core
