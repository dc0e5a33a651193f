#pragma once
// The context a layer handbook handler opens its handbook under: the switches it reads from it
// and the owner's context values it hands on to the mapped handbook columns.
// Threads: the owner layer's thread. Errors: none of their own.

#include "engine/fields/uHandbookItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// Switches of a handbook context.
struct HandbookContextFlags {
  bool showNotApproved = false;    // "ПоказыватьНеутвержденныеДокументыВСправочнике" present
  bool stateFilterOff = false;     // "$Filter.ОтключитьФильтрациюСправочникаПоСостоянию" present
  bool dateFilterOff = false;      // "$Filter.ОтключитьФильтрациюСправочникаПоДатам" true
  bool userFilterOnInput = false;  // "$Filter.ПользовательскийФильтрНаВвод" present
};
HandbookContextFlags ReadHandbookContextFlags(IVariables& context);

// For each mapped field of `fields` (IList of IHandbookField): the owner's "$Layer.<owner column>"
// becomes the handbook context's "$Layer.<handbook column>", and its ".Ограничение" likewise.
void HandOnMappedContext(IVariables& owner, IList& fields, IVariables& handbook);

// Whether the layer `alias` is listed in "Платформа.СлоиСОбобщеннымиЛицевымиСчетами" (its
// "$Layer.FacialAccCls" restriction does not apply). False when that layer does not exist.
bool HasGeneralisedFacialAccounts(ILayersManager& manager, const std::string& alias);

}  // namespace mv
