#pragma once
// What a layer handbook handler does with its handbook besides the dereference: the filling of
// another layer (the dialog's copy, an in-grid pick list) with the handbook records the handler
// offers, and the reading of the handler's faces and fields that the fill, dialog, check and
// auto-fill units share.
//
// The operations take the handler as ILayerHandbookLookup; the same object answers
// ILayerHandbookObject (its handbook layer and fields) and ILinkedFieldHandler (its main field).
//
// Threads: the owner layer's thread. Errors: what the handler and the pump raise; the handbook's
// filter is put back on the way out.

#include <string>
#include <vector>

#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"

namespace mv {

// The handler's other faces; EBaseException when it lacks them.
ILayerHandbookObject& HandbookObjectOf(ILayerHandbookLookup& handler);
std::string MainFieldOf(ILayerHandbookLookup& handler);

// The IHandbookField items of a list, in order (other items are left out).
std::vector<ComPtr<IHandbookField>> HandbookFieldList(IList& fields);

// Whether a handbook layer's records carry document states ("<main field>$State" is filled
// from them): a table of layer data, or "CalcData".
bool HandbookHasRecordStates(ILayer& handbook);

// Appends to `target` (a layer over the handbook's alias) the handbook records the handler
// offers (mapped fields, rights, user filter, validity dates, document state) as unchanged rows,
// hands it the handbook's context and positions it on the owner's record.
void FillLayerFromHandbook(ILayerHandbookLookup& handler, ILayer& target);

}  // namespace mv
