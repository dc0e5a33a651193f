#pragma once
// The bulk operations of a layer handbook handler: the dereference of a whole owner dataset in
// one grouping pass, and the filling of another layer (the dialog's copy, an in-grid pick list)
// with the handbook records the handler offers.
//
// Threads: the owner layer's thread. Errors: what the handler, the grouping and the pump raise;
// the owner's filter, the layer's case switch and the handbook's filter are put back on the way out.

#include <string>

#include "engine/fields/uLayerHandbookHandlerItf.h"

namespace mv {

// The grouping items that carry handbook columns into the owner's columns: "keys=" + the owner
// columns of key and mapped fields + ";", then "owner=handbook;" for every field (no keys item
// without keys). `valueFields`: how many fields are neither keys nor mapped (1 when there is
// none and `forceDereference` is set).
struct THandbookPumpString {
  std::string text;
  int valueFields = 0;
};
THandbookPumpString HandbookPumpString(IList& fields, bool forceDereference);

// The grouping item that sets "<main field>$State" from the handbook record: 2 rejected, 1 pending,
// 4 outside its validity dates on `today` (yyyymmdd), summed.
std::string HandbookStateItem(const std::string& mainField, int32_t today);

// Whether a handbook layer's records carry document states ("<main field>$State" is filled
// from them): a table of layer data, or "CalcData".
bool HandbookHasRecordStates(ILayer& handbook);

// Fills the handbook's columns of every record of `owner` (the owner layer's dataset) whose key is
// not wholly null from the handbook records of the match list, in one grouping pass; new records
// are never added. Nothing happens when every handbook field is a key or mapped, unless the
// main field's description asks for the dereference.
void DereferenceDataSet(ILayerHandbookHandler& handler, TStaticSet& owner);

// Empties nothing: appends to `target` (a layer over the handbook's alias) the handbook records
// the handler offers (mapped fields, rights, user filter, validity dates, document state) as
// unchanged rows, hands it the handbook's context and positions it on the owner's record.
void FillLayerFromHandbook(ILayerHandbookHandler& handler, ILayer& target);

}  // namespace mv
