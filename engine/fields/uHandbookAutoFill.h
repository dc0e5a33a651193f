#pragma once
// Writing the owner record of a layer handbook handler from the handbook: the filling from one
// handbook record (its handbook columns, the extra fields of the auto-fill list, the record's
// state), and the clearing of the fields that depend on a key that no longer finds a record.
//
// Threads: the owner layer's thread. Errors: the owner dataset's own; a failure of the auto-fill
// list is shown to the user through "Платформа.Подсказки.ПоказатьПредупреждение" and goes no
// further (the handbook columns are written by then).

#include <string>
#include <vector>

#include "engine/fields/uHandbookItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

// One item of an auto-fill list: "owner=source", or a name for both. A leading "!" on the source
// fills only an owner field that is null or holds its default; then a leading "~" skips a null
// handbook value.
struct TAutoFillItem {
  std::string ownerField, sourceField;
  bool onlyWhenDefault = false;
  bool skipNull = false;
  bool operator==(const TAutoFillItem&) const = default;
};
std::vector<TAutoFillItem> ParseAutoFillList(const std::string& list);

// Copies the handbook record of `entity` (an entity of the handbook layer's dataset) into the
// owner's current record: every handbook field (a mapped one only while its owner field is
// null), then the auto-fill list, then "<main field>$State"; last fires "ВыборЗаписиИзСправочника"
// on the owner layer with the handbook positioned on the record (its position put back).
void HandbookAutoFill(ILayerHandbookLookup& handler, IEntity& entity);

// Clears every owner field of a handbook field other than `except` (nil: none) that is not
// mapped and holds a value, keys included.
void ClearOtherHandbookFields(ILayerHandbookLookup& handler, IHandbookField* except);

}  // namespace mv
