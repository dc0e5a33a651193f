#pragma once
// Natural-key control of imported records: how often a record with a given natural key has been
// imported in one run. The caller supplies a cache object (parameter "Кэш", anything the object
// paths can read and write); the key table lives in it under
// "КонтрольИмпортаЗаписейСлоя_ДанныеНатКлючей" as a dataset adapter (IStaticSet) that owns a set
// of two fields: NAT_KEY (text of 250, required) and COUNT (integer, required).
//
// Controllers ("System.Controllers"; each checks its required parameters first, under its class):
//   "Платформа.КонтрольИмпортаЗаписейСлоев.СоздатьДанныеНатКлючей"  ("Кэш") a new empty table,
//       replacing any table already there;
//   "Платформа.КонтрольИмпортаЗаписейСлоев.УничтожитьДанныеНатКлючей"  ("Кэш") closes the table
//       and sets the path to Null; nothing without a table;
//   "Платформа.КонтрольИмпортаЗаписейСлоев.ПолучитьДанныеНатКлючей"  ("Кэш") the table, or nil,
//       into "ДанныеНатКлючей";
//   "Платформа.КонтрольИмпортаЗаписейСлоев"  ("Слой", "Кэш") counts the layer's current record.
//
// The key text of a record: "value(Field)," for each field of the description's natural-key
// store list, the last comma made ";"; a detail's text follows its header's, built with the
// header on the record that owns the detail (its position and controls restored on every way
// out). Errors: "<class>.Perform: В кэше отсутвуют данные натуральных ключей!" without a table;
// "TLayerRecordImportControl.GetNatKey: в слое <alias> не указан натуральный ключ!"; a key text
// longer than NAT_KEY holds is refused naming the record, the table unchanged.
// Threads: the host thread.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kNatKeysCachePath = "КонтрольИмпортаЗаписейСлоя_ДанныеНатКлючей";
inline constexpr int kNatKeySize = 250;

class TLayerRecordImportControlCreateNatKeys : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerRecordImportControlDeleteNatKeys : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerRecordImportControlGetNatKeys : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerRecordImportControl : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The natural-key text of the layer's current record (a detail's after its header's).
std::string LayerRecordNatKey(ILayer& layer);

// The four controllers, in the order above.
void RegisterLayerRecordImportControl();

}  // namespace mv
