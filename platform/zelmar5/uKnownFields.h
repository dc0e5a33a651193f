#pragma once
// Fields of sets found by their names once, for code that runs at every posted row with the same
// few names: the fields found are kept with the set's fields stamp and found again only when the
// set's fields change. The last few sets asked are kept, so handlers nested in one another may
// share one object. Not synchronized: each thread keeps its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TKnownFields {
 public:
  explicit TKnownFields(std::vector<std::string> names);

  // The field of `set` named names[i], or null when the set has none. The pointer holds while the
  // set's fields stay as they are.
  TField* Find(const TStaticSet& set, size_t i) { return FieldsOf(set).at(i); }
  // As Find; a missing field raises the set's own "Поле ... не найдено".
  TField& Get(const TStaticSet& set, size_t i) {
    TField* field = Find(set, i);
    return field ? *field : ByName(set, i);
  }
  // The fields named names[first], ..., names[first + count - 1], as Get gives them. The span
  // holds until the next call on this object or a change of the set's fields.
  std::span<TField* const> GetRange(const TStaticSet& set, size_t first, size_t count);

 private:
  struct TFound {
    const TStaticSet* set;
    uint64_t stamp;
    std::vector<TField*> fields;
  };
  // The fields found in `set`. The set asked last, its fields unchanged, is answered in line: a
  // handler asks for one field after another of the same set at every posted row.
  const std::vector<TField*>& FieldsOf(const TStaticSet& set) {
    if (!found_.empty() && found_.back().set == &set && found_.back().stamp == set.FieldsStamp()) return found_.back().fields;
    return FoundIn(set).fields;
  }
  const TFound& FoundIn(const TStaticSet& set);
  // The field named names[i] looked up by name: for one not found, the set's own error.
  TField& ByName(const TStaticSet& set, size_t i) const;

  std::vector<std::string> names_;
  std::vector<TFound> found_;  // the set asked last at the back
};

}  // namespace mv
