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

namespace mv {

class TField;
class TStaticSet;

class TKnownFields {
 public:
  explicit TKnownFields(std::vector<std::string> names);

  // The field of `set` named names[i], or null when the set has none. The pointer holds while the
  // set's fields stay as they are.
  TField* Find(const TStaticSet& set, size_t i);
  // As Find; a missing field raises the set's own "Поле ... не найдено".
  TField& Get(const TStaticSet& set, size_t i);
  // The fields named names[first], ..., names[first + count - 1], as Get gives them. The span
  // holds until the next call on this object or a change of the set's fields.
  std::span<TField* const> GetRange(const TStaticSet& set, size_t first, size_t count);

 private:
  struct TFound {
    const TStaticSet* set;
    uint64_t stamp;
    std::vector<TField*> fields;
  };
  const TFound& FoundIn(const TStaticSet& set);

  std::vector<std::string> names_;
  std::vector<TFound> found_;  // the set asked last at the back
};

}  // namespace mv
