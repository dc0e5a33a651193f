#pragma once
// The rows of the next basis limited to those selected in the current basis's grid:
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ПолучитьФильтрПоВыделеннымЗаписямБазиса"
// (TGetFilterRecordController), parameters "Грид" (a view over the current basis's TCoolGrid),
// "МаппингКлючи" (the key mapping), "СледующийБазис" (the next basis layer); optional
// "УдалитьФильтр".
//
// A dataset holds its filter (a TFilterRecordQueryEx) by reference: replacing or removing it
// releases the object it held; the filters of datasets that are gone are released at the next
// change of any (HoldRowsFilter, RowsFilterOf).
//   - "УдалитьФильтр" non-zero: the grid's dataset holds no filter any more;
//   - else, with rows selected: the next basis holds a new filter of their keys;
//   - else the next basis holds the filter the grid's dataset holds (the one received from the
//     level above passes down), when it holds one.
// The next basis's filtering is off while this runs and on again afterwards.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, the view's class check, a key the
// grid's dataset lacks.

#include <memory>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kGetRowsFilterName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПолучитьФильтрПоВыделеннымЗаписямБазиса";

class TFilterRecordQueryEx : public ComImplements<TBaseObject> {
 public:
  // Copies the fields and rows of `keys`.
  TFilterRecordQueryEx(const std::string& mapping, TStaticSet& keys);

  const std::string& Mapping() const { return mapping_; }
  // The mapping's names joined by ";"; empty for an empty mapping.
  const std::string& KeyNames() const { return keyNames_; }
  TStaticSet& Keys() { return *keys_; }
  // Room for one key value per mapping item.
  std::vector<Variant>& Values() { return values_; }

 private:
  std::string mapping_;
  std::vector<Variant> values_;
  std::unique_ptr<TStaticSet> keys_;
  std::string keyNames_;
};

// The filter the dataset's tag holds, or nullptr.
TFilterRecordQueryEx* RowsFilterOf(const TStaticSet& set);
// Makes the dataset hold `filter` (nullptr: none), releasing what it held.
void HoldRowsFilter(TStaticSet& set, TFilterRecordQueryEx* filter);

class TGetFilterRecordController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
