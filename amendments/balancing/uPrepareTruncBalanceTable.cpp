/*
 * Turns a plain basis layer into the balancing grid by rewriting its field description and
 * rebuilding the dataset from it. Parameters are read first, then the rows are copied aside, the
 * dataset is closed, the description is rewritten and the layer customized, and finally the rows
 * are pumped back. Each sum field gets a chain of columns in which every total feeds the next one,
 * so the before, current and after blocks must be added in that order. Links between columns go by
 * the negative ids computed from their positions.
 */
#include "amendments/balancing/uPrepareTruncBalanceTable.h"

#include <string>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uSetCountFldToBasisController.h"
#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kName = "TPrepareTruncBalanceTable";
constexpr int32_t kTitleType = 4;
constexpr int32_t kCounterType = 1;
constexpr int32_t kTitleRole = 3;
// The 5 keeps this id apart from the "Поправка1" title, which stands at the same base position but
// has the id -(base + 1).
constexpr int32_t kCounterID = -(kGeneratedPositionBase + 5);
// The last position of the basis's own fields, which become read-only.
constexpr int32_t kLastOwnPosition = 989'999'999;
// The sums the grid shows per planning year; their distributed parts are linked too.
constexpr const char* kYearSums[] = {"Сумма", "Сумма1", "Сумма2"};

// hasNext decides whether the distribution columns exist at all, while combined only hides the
// after columns and changes one caption.
struct TInputs {
  ComPtr<ILayer> table;
  std::vector<std::string> sums;
  bool hasNext = false;
  bool combined = false;
  std::string requestCaption = "Заявка";
  std::string amendmentCaption;
  std::string hiddenKeys;
};

// Touches nothing in the table, so a refused parameter leaves the basis as it was.
TInputs ReadInputs(IParamValues* params) {
  CheckRequiredParams(kName, params, {"КурсорПоБазисам", "Таблица", "ПоляСумм"});
  TInputs in;
  auto cursor = params->Get_AsItf("КурсорПоБазисам").As<IBasisesCursor>();
  if (!cursor) throw EIllegalArgumentException(kName, std::string(kName) + ".Perform: в КурсорПоБазисам требуется курсор по базисам");
  in.hasNext = cursor->HasNext();
  in.table = RequiredLayerParam(kName, params, "Таблица");
  for (const TNamePair& pair : ReadSumPairs(params->Get_AsString("ПоляСумм"))) {
    // The name becomes the stem of every generated column name, so it is checked before any is
    // built.
    CheckSumFieldName(kName, pair.name);
    in.sums.push_back(pair.name);
  }
  in.combined = OptionalBoolParam(*params, "ОбъединитьЗаявкиДоИПосле", false);
  // Without a request the caption stays the plain "Заявка" and the amendment title is blank; with
  // number 12 it reads "Заявка №12".
  if (params->HasValue("Заявка"))
    if (auto request = params->Get_AsItf("Заявка").As<ILayer>()) {
      TStaticSet& row = *request->GetData();
      in.requestCaption = std::string("Заявка") + " №" + row.FieldByName("Номер").AsString();
      in.amendmentCaption = row.FieldByName("Поправка_Имя").AsString();
    }
  if (params->HasValue("СкрытыеКлючи")) in.hiddenKeys = params->Get_AsString("СкрытыеКлючи");
  return in;
}

// linkedField is the id of the column this one feeds, and linkedName the argument it supplies to
// that column's handler; 0 means it feeds none.
TNewColumn SumFamilyColumn(int32_t id, std::string name, int32_t position, const std::string& label, int32_t readOnly,
                           bool hidden, const char* handler, int32_t linkedField, const char* linkedName) {
  TNewColumn column;
  column.id = id;
  column.name = std::move(name);
  column.position = position;
  column.label = label;
  column.readOnly = readOnly;
  column.hidden = hidden;
  column.aggregate = "sum";
  column.handler = handler;
  column.linkedField = linkedField;
  column.linkedName = linkedName;
  return column;
}

// Position 990101000 gives id -990101001. The first sum of that block starts 10 further on, at
// 990101010 with id -990101011, so the two never meet.
TNewColumn TitleColumn(std::string name, int32_t position, std::string label, bool hidden = false) {
  TNewColumn column;
  column.id = -(position + 1);
  column.name = std::move(name);
  column.position = position;
  column.type = kTitleType;
  column.role = kTitleRole;
  column.label = std::move(label);
  column.readOnly = ReadOnlyCode::Editable;
  column.hidden = hidden;
  return column;
}

TNewColumn CounterColumn(std::string name, std::string label) {
  TNewColumn column;
  column.id = kCounterID;
  column.name = std::move(name);
  column.position = kGeneratedPositionBase;
  column.type = kCounterType;
  column.role = kTitleRole;
  column.label = std::move(label);
  column.readOnly = ReadOnlyCode::Locked;
  column.hidden = true;
  return column;
}

// Points an existing description at the column whose handler it feeds.
void LinkInto(ILayerFieldsDescription& fields, const std::string& name, int32_t linkedField, const char* linkedName) {
  // Makes the named description current; the edit below acts on whichever one is current.
  fields.FindByName(name);
  fields.Edit();
  fields.Set_LinkedField(linkedField);
  fields.Set_LinkedName(linkedName);
  fields.Post();
}

// Find also positions on the sum's description, which is where the label is then read from. The
// columns derived from one sum share this label, and the titles above tell them apart.
std::string LabelOfSum(ILayerFieldsDescription& fields, const std::string& sum) {
  if (!fields.Find(sum)) throw EBaseException("uTruncTable", "uTruncTable.AppendColumnForOperData: не найдено поле " + sum);
  return fields.Get_DisplayLabel();
}

void AddBeforeColumns(ILayerFieldsDescription& fields, const std::string& sum, int32_t i) {
  using namespace BasisColumn;
  const std::string label = LabelOfSum(fields, sum);
  // The second sum (i = 1) gets b = 990101020: its change column stands there, under the title at
  // 990101000, and its total at 990102020, under the title at 990102000. Ten positions per sum
  // within a block of 1000 leave room for 99 sums before the next title is reached.
  const int32_t b = kBeforeSumBase + 10 * i;
  AppendColumn(fields, SumFamilyColumn(-(b + 2000), SumColumn(sum, EndBefore), b + 1000, label, ReadOnlyCode::Locked, false,
                                       "ActiveSum", 0, "Value1"));
  AppendColumn(fields, SumFamilyColumn(-(b + 1), SumColumn(sum, UpdBefore), b, label, ReadOnlyCode::Locked, false, "",
                                       -(b + 2000), "Value1"));
  // The original sum becomes the second argument of the "before" total, next to the change column
  // linked as the first.
  LinkInto(fields, sum, -(b + 2000), "Value2");
}

// Depends on AddBeforeColumns having run for the same sum, because the "before" total is relinked
// here as an input of the current total.
void AddCurrentColumns(ILayerFieldsDescription& fields, const std::string& sum, int32_t i) {
  using namespace BasisColumn;
  const std::string label = LabelOfSum(fields, sum);
  const int32_t b = kCurrentSumBase + 10 * i;
  AppendColumn(fields, SumFamilyColumn(-(b + 2000), SumColumn(sum, End), b + 1000, label, ReadOnlyCode::DataEditable, false,
                                       "ActiveSum", 0, "Value1"));
  AppendColumn(fields, SumFamilyColumn(-(b + 1), SumColumn(sum, Upd), b, label, ReadOnlyCode::DataEditable, false, "",
                                       -(b + 2000), "Value1"));
  LinkInto(fields, SumColumn(sum, EndBefore), -(b + 2000), "Value2");
}

// Closes the chain: the current total and the later changes feed the final amount. With a lower
// basis that amount goes on as Value1 of the "ActiveSub" column and the distributed part as
// Value2, so 500 final and 320 distributed leave 180.
void AddAfterColumns(ILayerFieldsDescription& fields, const std::string& sum, int32_t i, const TInputs& in) {
  using namespace BasisColumn;
  const std::string label = LabelOfSum(fields, sum);
  const int32_t b = kAfterSumBase + 10 * i;
  if (in.hasNext)
    AppendColumn(fields, SumFamilyColumn(-(b + 4000), SumColumn(sum, NotDist), b + 203000, label, ReadOnlyCode::Locked,
                                         in.combined, "ActiveSub", 0, ""));
  // Without a lower basis there is no undistributed column for the final amount to feed.
  AppendColumn(fields, SumFamilyColumn(-(b + 2000), SumColumn(sum, EndAfter), b + 1000, label, ReadOnlyCode::Locked,
                                       in.combined, "ActiveSum", in.hasNext ? -(b + 4000) : 0, in.hasNext ? "Value1" : ""));
  AppendColumn(fields, SumFamilyColumn(-(b + 1), SumColumn(sum, UpdAfter), b, label, ReadOnlyCode::Locked, in.combined, "",
                                       -(b + 2000), "Value1"));
  LinkInto(fields, SumColumn(sum, End), -(b + 2000), "Value2");
  // Stays visible even when the requests are combined, unlike the rest of this block.
  if (in.hasNext)
    AppendColumn(fields, SumFamilyColumn(-(b + 3001), SumColumn(sum, Dist), b + 102000, label, ReadOnlyCode::Locked, false, "",
                                         -(b + 4000), "Value2"));
}

void HideKeys(ILayerFieldsDescription& fields, const std::string& hiddenKeys) {
  for (const TNamePair& key : ReadKeyPairs(hiddenKeys)) {
    // A key the basis does not have is skipped, not refused.
    if (!fields.Find(key.name)) continue;
    fields.Edit();
    fields.SetHidden(true);
    fields.Post();
  }
}

void RewriteDescription(ILayerFieldsDescription& fields, const TInputs& in) {
  fields.FindByName("FacialAccCls");
  fields.Edit();
  fields.SetHidden(false);
  fields.Post();
  // Removing the columns of an earlier run comes first; otherwise the appends below would add the
  // same names again.
  DeleteGeneratedFieldDescriptions(fields);
  // Has to precede the column blocks, which set the new links this would wipe out.
  ClearAllLinkedFields(fields);
  LockFieldsInRangeExcept(fields, 0, kLastOwnPosition, "Примечание");
  HideKeys(fields, in.hiddenKeys);
  for (size_t i = 0; i < in.sums.size(); ++i) AddBeforeColumns(fields, in.sums[i], static_cast<int32_t>(i));
  AppendColumn(fields, TitleColumn("ИзменениеСуммыДо", 990101000, "Изменение суммы"));
  AppendColumn(fields, TitleColumn("ЗаявкиДо", 990100000, in.combined ? "Иные изменения" : "Заявки до"));
  AppendColumn(fields, TitleColumn("КонечнаяСуммаДо", 990102000, "Конечная сумма"));
  // Separate loops per block, so the links of one block find the totals of the previous one
  // already described.
  for (size_t i = 0; i < in.sums.size(); ++i) AddCurrentColumns(fields, in.sums[i], static_cast<int32_t>(i));
  AppendColumn(fields, TitleColumn("ИзменениеСуммы", 990201000, "Изменение суммы"));
  AppendColumn(fields, TitleColumn("Заявка", 990200000, in.requestCaption));
  AppendColumn(fields, TitleColumn("КонечнаяСумма", 990202000, "Конечная сумма"));
  if (in.hasNext) AppendColumn(fields, CounterColumn("CntRecFromNextBasis", "Количество записей 1"));
  AppendColumn(fields, TitleColumn("Поправка1", kGeneratedPositionBase, in.amendmentCaption));
  AppendColumn(fields, CounterColumn("Count", "Количество записей"));
  AppendColumn(fields, CounterColumn("ЗаписьВставлена", "ЗаписьВставлена"));
  for (size_t i = 0; i < in.sums.size(); ++i) AddAfterColumns(fields, in.sums[i], static_cast<int32_t>(i), in);
  AppendColumn(fields, TitleColumn("ИзменениеСуммыПосле", 990301000, "Изменение суммы", in.combined));
  AppendColumn(fields, TitleColumn("ЗаявкиПосле", 990300000, "Заявки после", in.combined));
  AppendColumn(fields, TitleColumn("КонечнаяСуммаПосле", 990302000, "Конечная сумма", in.combined));
  if (in.hasNext) {
    AppendColumn(fields, TitleColumn("РаспредСумма", 990400000, "Распределенная сумма"));
    AppendColumn(fields, TitleColumn("НеРаспредСумма", 990500000, "Не распределенная сумма"));
  }
  // Find leaves the matching description current, and that is the record deleted.
  for (const char* name : {"Author", "CreaterUser", "CreateDate", "UpdaterUser", "UpdateDate"})
    if (fields.Find(name)) fields.Data().Delete();
}

// Covers the original sum and the three running totals, the fields along which the chain of links
// passes, but not the change columns. The distributed parts are taken from the fixed year sums,
// not from the sums mapping, and exist only with a lower basis.
void LinkReverse(ILayer& table, const TInputs& in) {
  using namespace BasisColumn;
  for (const std::string& sum : in.sums)
    for (const std::string& field : {sum, SumColumn(sum, EndBefore), SumColumn(sum, End), SumColumn(sum, EndAfter)})
      SetReverseLinkForField(table, field);
  if (in.hasNext)
    for (const char* sum : kYearSums) SetReverseLinkForField(table, SumColumn(sum, Dist));
}

}  // namespace

void TPrepareTruncBalanceTable::Execute(IParamValues* params) {
  const TInputs in = ReadInputs(params);
  ILayer& table = *in.table;
  TStaticSet& data = *table.GetData();
  ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
  // Holds the only copy of the rows while the dataset is closed and rebuilt.
  TStaticSet saved;
  saved.AssignFields(data);
  saved.Open();
  struct FilteringBack {
    TStaticSet& data;
    // Runs last, after the rows are back, so the refill happens unfiltered. Only the switch is
    // restored; the filter text cleared below is not.
    ~FilteringBack() { data.SetFiltered(true); }
  } back{data};
  // Filtering goes off before the copy, as rows it hides would be left out of it and lost in the
  // rebuild.
  data.SetFilter("");
  data.SetFiltered(false);
  saved.PumpData(data, UpdateStatus::Unmodified);
  data.Close();
  RewriteDescription(*fields, in);
  // Rebuilds the layer from the rewritten description, so it must come after the last change there
  // and before the reverse links, which need the new fields.
  table.Customize(table.GetLayerOptions());
  data.SetIndexFieldNames("");
  LinkReverse(table, in);
  // Customizing may already have opened the dataset.
  if (!data.Active()) data.Open();
  // Every restored row counts itself once; the rows stay without pending changes.
  PumpCountedRows(table, saved);
  table.GetCustomizer()->SetEditMode(2);
}

}  // namespace mv
