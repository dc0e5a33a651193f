#pragma once
// Reading the budget-law amendments register: the operations of chosen change requests, the
// operations, requests and amendments behind a dataset of amended rows, and whether a layer holds
// amended rows at all.
//
// The register is three layers: amendments (one row per amendment of a law project), change
// requests (each of one amendment, "Поправка_ИД") and operations (each of one request,
// "Заявка_ИД"). A data row that an operation produced carries the operation's "ИД" in its
// "UpdateGroupIndex". Register layers are always read with "$Version.ВыбратьБезОграничений" = 1.
//
// Threads: the host thread. Errors: failures of creating or opening a layer pass out (except in
// LayerHasModifications).

#include <cstdint>

#include "engine/layer/uLayerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr const char* kAmendmentsRegisterLayer = "РеестрПоправок.ПоправкиКЗакону.Поправки";
inline constexpr const char* kRequestsRegisterLayer = "РеестрПоправок.ПоправкиКЗакону.Заявки";
inline constexpr const char* kOperationsRegisterLayer = "РеестрПоправок.ПоправкиКЗакону.Операции";

// Longest ID list one opening of the requests or operations layer is restricted by; longer lists
// are read in parts of this size and appended.
inline constexpr size_t kRequestsChunk = 256;
// The same for the amendment rows of a data layer, by their operations.
inline constexpr size_t kAmendmentRowsChunk = 512;

// The opened requests layer: every request, or those whose "ИД" is in the list `extra` gives as
// "$Layer.ИД" (comma text of whole numbers). `extra` (may be nil) joins the restriction of every
// opening. A list item that is no whole number raises EIllegalArgumentException naming it, before
// anything is read.
ComPtr<ILayer> OpenAmendmentRequests(IVariables* extra);

// The layer `alias` opened on the amendment rows of the operations `operationIDs` (comma text of
// whole numbers; an item that is none raises as above): "$Layer.UpdateGroupIndex" in that list,
// register rows read without version restriction; `extra` (may be nil) joins last, so it may
// override both. No ID gives the layer open and empty.
ComPtr<ILayer> OpenLayerDataOfOperations(const std::string& alias, const std::string& operationIDs, IVariables* extra);

// Whether the data of layer `layerID` holds amended rows: always for a layer over "CalcData",
// never for a table outside the layer-data class, otherwise whether one of its rows has an
// "UpdateGroupIndex". Any failure (no such layer, no database) answers false.
bool LayerHasModifications(int32_t layerID);

// The opened operations layer of the requests: those whose "Заявка_ИД" is in the list that
// `extra` gives as "$Layer.Заявка_ИД" (comma text), else in the "ИД" of every row of `requests`.
// `extra` (may be nil) joins the restriction of every opening. No request gives the layer open
// and empty. Request IDs that are no whole numbers raise as above.
ComPtr<ILayer> GetOperationsOfRequests(ILayer* requests, IVariables* extra);

// The register layers behind the rows of `data`, each opened restricted to the IDs its
// predecessor names: the operations of the distinct non-empty "UpdateGroupIndex" values, the
// requests of their "Заявка_ИД", the amendments of the requests' "Поправка_ИД". An empty list
// opens its layer empty.
struct TModificationChain {
  ComPtr<ILayer> operations;
  ComPtr<ILayer> requests;
  ComPtr<ILayer> amendments;
};
// `mask` chooses which layers come back: bit 4 the operations, bit 2 the requests, bit 1 the
// amendments; 0 the operations only. Layers after the last one asked for are not read.
TModificationChain GetModificationChain(int32_t mask, TStaticSet& data);

}  // namespace mv
