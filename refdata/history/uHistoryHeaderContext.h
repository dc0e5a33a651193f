#pragma once
// The header context of history rows: which records of a handbook layer lie under the header
// record a change row names, and a history detail that follows its header's stored record.
//
// A change row of a detail record names its header record by natural key only ("АлиасЗаголовка",
// "НатуральныйКлючЗаголовка"). The fields of the detail that link to its header are read back
// from that key: a key part of a reference field stands for the referenced layer's own key
// fields, and an enumeration's key part is the item's name, which the detail stores as its value.
//
// Threads: the host thread. Errors: HeaderContextFilter raises "Ошибка при восстановлении
// контекста в слое ..." when a header key holds fewer values than its fields; the rest is what
// the layers and datasets raise.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv::requests {

// The natural-key field names of a description, in "NATURALKEY" order. A reference field (type
// 13) stands for the key fields of the layer it refers to (recursively), each named by this
// layer's field that links to it ("[name_не_найдено]" when none does); it stands for itself when
// the referenced layer gives no names or no field links to it, or its layer is unknown.
std::vector<std::string> NaturalKeyFieldNames(ILayersManager& manager, ILayerDescription& description);

// The filter that restricts a layer of the change row's alias to the records under the header
// record of the row current in `changes`: "(field=\"value\") AND ..." over the fields linked to
// the header, read from the row's header key; "(1=2)" (and a warning) when the header has no
// change row of its own; empty when the row names no header. `allChanges` holds every change row
// of the alias and is loaded on first use.
std::string HeaderContextFilter(ILayer& target, TStaticSet& changes, ComPtr<ILayer>& allChanges);

// Reopens a history detail under its header's stored record: every "$Layer.<field>" restriction
// of the detail's context whose field the header has, and whose value the header's edits changed,
// takes the value of the header's stored copy ("ЗагрузкаИзменений.КопияИсходныхДанных"), and
// keeps it, so that later calculations and reopenings select the same rows. The detail's open
// events do not fire. Nothing happens without a header, a stored copy or the header's current
// record in it.
void FollowStoredHeaderRecord(ILayer& history);

}  // namespace mv::requests
