#pragma once
// The balancing table of a summary form: a summary-form layer shown with, per planned sum S, what
// its sources already hold (S + "Dist") and what is left (S + "NotDist" = S − S + "Dist"), beside
// one detail tab per source (or per primary form of a computed source) filtered to the keys of
// the current row.
//
// Controllers registered by RegisterBalancePivotFormControllers in "System.Controllers" (the
// tab filler "…ЗаполнитьТабыДетализаций" needs a tab control and comes with the screens,
// registers/qt/uBalancePivotTabs.h):
//   "Платформа.СводныеФормы.БалансировкаСводныхФорм.ПодготовитьТаблицуБалансировки"
//       TPrepareBalancePivotFormTable: "Таблица" (ILayer), "ПоляСумм" (list of sum fields, "," or
//       ";"; at most 9, each a plain identifier). Adds, once, per k-th sum S: S + "Dist" at
//       900000000 + k × 1000000 (ID −(a + 300000) − 1) and S + "NotDist" at a + 10000000 (ID
//       −(a + 200000), handler "ActiveSub" fed by S and S + "Dist"), captioned
//       "<Планирование.ПлановыйГод[k−1]> год"; the editable "РаспредСумма" (900000000) and
//       "НеРаспредСумма" (910000000); locks the other fields, drops the author and date fields and
//       rebuilds the table with its rows.
//   "…ПересчитатьРаспределенныеСуммыВСводнойФОрме" (the name as metadata writes it)
//       TRecalcPivotTableSumBySources: "СводныйСлой", "НастройкиСвФорм", "СписокФорм"
//       (IStringKeyMap: alias → layer, or → map of primary-form layers), "КлючиГруппировки"
//       (comma list of key fields); optional "СводныйСлойИсх", "Расширение". Calculates the
//       form's calculation layer from the listed forms and merges its sums into the Dist columns
//       of the sums the metadata controller "…ПолучитьИменаПолейСуммСводнойФормы" names.
//   "ПланированиеБА.ГРБСБА.БалансировкаСводныхФормПересчитатьРаспределенныеСуммы"
//       TBAUnionSourcesList: sums the input forms of one kind into one layer per form alias.
//   "…ПолучитьСписокФормВЛинейномВиде" TGetFormListLinerial: "СписокФорм" flattened into
//       "СписокФормЛинейный".
//   "…ПолучитьСлойПоАлиасуИзСпискаФорм" TGetCurrentDetailByAlias and
//   "ПланированиеБА.ГРБСБА.ПолучитьСлойПоАлиасуИзСпискаФорм" TBAGetCurrentDetailByAlias: "Слой" =
//       the detail layer of a tab, filtered to the current summary row. "Алиас" is the alias, or
//       the string value the tab carries (the object or its handle, as a tab view's
//       "ТекущийОбъект" reads); none gives "Слой" = Null.
//   "…ВосстановитьФильтрыИсточников" TRestoreSourceFilters, "…ВосстановитьРежимРедактированияИсточников"
//       TRestoreEditModeForSources: undo the filters, give the sources edit mode 1.
//
// Threads: the host thread. Errors: CheckRequiredParams's; "uTruncTable.AppendColumnForOperData:
// не найдено поле <S>"; EIllegalArgumentException for a tenth sum or a name that is no
// identifier; "не могу определить слой источник для сводной формы".

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBalancePrefix = "Платформа.СводныеФормы.БалансировкаСводныхФорм.";
inline constexpr const char* kOriginalSourceFilter = "ТаблицаБалансировкиСводныхФорм.ИсходныйФильтрИсточника";
inline constexpr int32_t kMaxBalanceSums = 9;

class TPrepareBalancePivotFormTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRecalcPivotTableSumBySources : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBAUnionSourcesList : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetFormListLinerial : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetCurrentDetailByAlias : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBAGetCurrentDetailByAlias : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRestoreSourceFilters : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRestoreEditModeForSources : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The filter that keeps the detail rows of the summary layer's current row: per key item N=V
// (summary field N, detail field V; a bare name stands for the same field on both sides)
// "(V=<value>)" with the value as a literal of its type (texts quoted, quotes doubled), or
// "(V is null)"; joined by " and ", with one trailing blank. With a primary mapping the key list
// is first remapped onto the primary form's fields (RemapKeyMapping).
std::string BuildSourceFilter(ILayer& summary, const std::string& keyMapping, const std::string& primaryMapping);
// The primary mapping with each item whose name is a source field V of the key list rewritten
// from "V=" to "N=" (N the summary field of V).
std::vector<std::string> RemapKeyMapping(const std::vector<std::string>& keyItems, const std::string& primaryMapping);
// Filters the detail layer with BuildSourceFilter, keeping the filter it had before the first
// such filtering in its context (kOriginalSourceFilter); nothing for a missing layer.
void ApplySourceFilter(ILayer* detail, ILayer& summary, const std::string& keyMapping, const std::string& primaryMapping);

// The registration procedure of the slot "RegisterBalancePivotFormControllers".
void RegisterBalancePivotFormControllers();

}  // namespace mv
