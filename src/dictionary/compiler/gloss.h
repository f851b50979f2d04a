// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// How a sense of CC-CEDICT is marked, which makes it more or less fit to name things with.
enum class SenseRegister {
  kPlain,
  kComputing,  // "(computing) queue": the sense a program means
  kRare,       // literary, archaic, dialect, slang and other senses a program seldom means
};

// One usable English rendering of a sense, cleaned for naming things.
struct Gloss {
  std::string text;      // lower case, words separated by single spaces
  int sense = 0;         // index among the entry's usable senses
  int alternative = 0;   // index among the sense's alternatives ("; "-separated)
  int alternatives = 1;  // how many the sense has
  SenseRegister senseRegister = SenseRegister::kPlain;
};

// The cleaned alternatives of one sense, none when the sense is not a translation (a surname, a
// variant or an abbreviation of another entry, a classifier, a reading note). Cleaning drops
// "to " before verbs, parenthesised notes, "sb" and "sth", articles and what follows a
// comma, and keeps only renderings of ASCII words.
std::vector<std::string> CleanSense(std::string_view sense);

SenseRegister RegisterOf(std::string_view sense);

// Every usable gloss of an entry's senses, in their order.
std::vector<Gloss> UsableGlosses(const std::vector<std::string>& senses);

// The gloss that names the word best: a computing sense first, else the shortest of the common
// senses, the earlier sense on a tie. Empty when no sense is usable.
std::string ChooseGloss(const std::vector<Gloss>& glosses);

// Lower is better; exposed for ranking glosses across the entries of one word.
int GlossRank(const Gloss& gloss);

}  // namespace quillmere
