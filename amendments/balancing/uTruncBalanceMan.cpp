/*
 * Walks the bases of a request and fills each with amounts and changes when it is read. The
 * request layer must be set before the basis type, whose setter runs Init and creates the cursor;
 * the operation descriptions are needed once a basis is read. Reading the current, next or
 * previous basis loads its mappings and hidden keys into members and then calls PrepareBasis,
 * whose work in FillBasis relies on them. An open basis counts as prepared and is not filled
 * again. Moving to the next basis also binds it to the one above.
 */
#include "amendments/balancing/uTruncBalanceMan.h"

#include <climits>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "controllers/uLayerDataSetters.h"
#include "controllers/uLayerDereferenceController.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uSetScopes.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kName = "TTruncBalanceMan";
constexpr int32_t kMappingOperationType = 2;
constexpr int32_t kTopBound = INT32_MAX;

// Property names: the mapped (English) ones and those the manager keeps in Russian.
constexpr const char* kCorrection = "Correction";
constexpr const char* kCursor = "BasisesCursor";
constexpr const char* kOpersList = "OpersList";
constexpr const char* kCurrentBasis = "CurrentBasis";
constexpr const char* kOpersForLayers = "OpersForLayers";
constexpr const char* kCache = "Cache";
constexpr const char* kBasisType = "BasisType";
constexpr const char* kEnableAfterBefore = "EnableAfterBeforeAction";
constexpr const char* kUseFacialAcc = "IsUseFacialAccClsCondition";
constexpr const char* kCombine = "IsCombineAfterBeforeAction";
constexpr const char* kNextBasis = "СледующийБазис";
constexpr const char* kPreviousBasis = "ПредыдущийБазис";
constexpr const char* kMappingKeys = "МаппингКлючи";
constexpr const char* kMappingParams = "МаппингПараметры";
constexpr const char* kInterfaceFilter = "ФильтрИнтерфейса";

// Script names are on the left, the names the getters and setters compare on the right. A name not
// listed here passes through the base class's mapping.
constexpr std::pair<const char*, const char*> kPropertyNames[] = {
    {"Поправка", kCorrection},         {"КурсорПоБазисам", kCursor},   {"СписокОпераций", kOpersList},
    {"ТекущийБазис", kCurrentBasis},   {"ОперацииПоСлоям", kOpersForLayers}, {"Кэш", kCache},
    {"ТипБазиса", kBasisType},         {"ВыводитьПоправкиДоИПосле", kEnableAfterBefore},
    {"ОграничитьПоЛС", kUseFacialAcc}, {"ОбъединитьЗаявкиДоИПосле", kCombine},
};

Variant Interface(const ComPtr<IUnknown>& object) { return object ? Variant(object) : Variant::Null(); }
Variant LayerValue(const ComPtr<ILayer>& layer) { return Interface(ComPtr<IUnknown>(layer)); }

// A switch or basis type as a script writes it: a boolean, or a text holding a whole number.
int64_t WholeNumberOfValue(const Variant& value) {
  // A true gives 1, and a text such as " 1 " gives 1 after trimming; other text is refused with
  // WholeNumberOf's exception.
  if (value.Type() == VarType::Boolean) return value.AsBool() ? 1 : 0;
  return WholeNumberOf(kName, Trim(value.AsString()));
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

TStaticSet& RequestRow(const ComPtr<ILayer>& correction) {
  if (!correction) throw EIllegalArgumentException(kName, "TTruncBalanceMan: не задан слой заявки (Поправка)");
  return *correction->GetData();
}

// Runs `body` with the set's controls off, switching them on however it ends.
template <class Body>
void WithControlsOff(TStaticSet& data, Body body) {
  TSetControlsOff quiet(data);
  body();
}

// The rows of `data` in a scratch set of the same fields, without pending changes.
void CopyRows(TStaticSet& data, TStaticSet& scratch) {
  scratch.AssignFields(data);
  scratch.Open();
  scratch.PumpData(data, UpdateStatus::Unmodified);
}

}  // namespace

// Also moves descriptions to the row of the alias, and does so before the mapping name is acted
// on: an unknown name gives an empty text only if the alias has a description, otherwise the call
// throws as for a known one.
std::string SetFieldMapping(ILayer& descriptions, const std::string& alias, const std::string& mappingName,
                            int32_t operationType) {
  const bool keys = SameText(mappingName, "Маппинг.Ключи");
  const bool params = SameText(mappingName, "Маппинг.Параметры");
  TStaticSet& rows = *descriptions.GetData();
  if (!rows.Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(operationType), Variant(alias)}),
                   LocateOptions{true, false}))
    throw EBaseException(kName, "TTruncBalanceMan.SetFieldMapping: не найдено описание операции для слоя");
  if (!keys && !params) return {};
  // Taken after the Locate above, because the detail follows the current row of the descriptions.
  TStaticSet& parameters = *descriptions.GetDetail("Параметры", false, false)->GetData();
  // Gives the field itself, not a copy, so its text belongs to the row located last. A parameter
  // that exists with an empty value still counts as found.
  const auto valueOf = [&](const char* name) -> const TField* {
    return parameters.Locate("ИмяПараметра", Variant(name), LocateOptions{true, false})
               ? &parameters.FieldByName("ЗначениеПараметра")
               : nullptr;
  };
  // For keys, the parameter of the basis wins and the plain key mapping is the fallback; sums have
  // a single parameter. With both key parameters present the first is taken and the second is not
  // looked up.
  const TField* value = keys ? valueOf("Маппинг.КлючиБазиса") : nullptr;
  if (!value) value = valueOf(keys ? "Маппинг.Ключи" : "Маппинг.Параметры");
  if (!value)
    throw EBaseException(kName, "В описании операции " + rows.FieldByName("ТипОперации").AsString() + " для слоя \"" + alias +
                                    "\" не задан параметр \"" + (keys ? "Маппинг.Ключи" : "Маппинг.Параметры") + "\"");
  return value->AsString();
}

std::array<std::string, 3> GetPlanningYears(ILayer& layer) {
  static const std::array<std::string, 3> kYearProperties = {"Планирование.ПлановыйГод", "Планирование.ПлановыйГод1",
                                                             "Планирование.ПлановыйГод2"};
  static const std::string kNone;
  std::array<std::string, 3> years;
  ContextualProperties().GetEach(kYearProperties, static_cast<IUnknown*>(&layer), kNone, years);
  return years;
}

std::array<int64_t, 3> GetPlanningYearNumbers(ILayer& layer, const std::string& caller) {
  const std::array<std::string, 3> texts = GetPlanningYears(layer);
  std::array<int64_t, 3> years{};
  for (size_t i = 0; i < years.size(); ++i) years[i] = WholeNumberOf(caller + ": плановый год", Trim(texts[i]));
  return years;
}

// Works in three steps: null inputs become 0 and the end columns null in place, the rows are
// copied aside, and the rule folds the copy back onto the basis. The copy keeps the source of the
// grouping apart from the set being written.
void RecalcEndColumns(ILayer& basis, const std::string& keysMapping, const std::string& sumsMapping, bool hasNextBasis) {
  // Built before the empty check, so a mapping the rule builder refuses is reported for an empty
  // basis too.
  const std::string rule = BuildEndColumnsRule(keysMapping, sumsMapping, hasNextBasis);
  TStaticSet& data = *basis.GetData();
  if (data.IsEmpty()) return;
  // A missing amount or change counts as nothing: an empty input would leave its end columns
  // empty, and the linked fields would then work their inputs back from the empty totals.
  std::string items;
  // For a column S the list gets "S=Iif(S is null, 0, S)", with a semicolon between items.
  const auto add = [&](const std::string& item) { items += (items.empty() ? "" : ";") + item; };
  for (const TNamePair& sum : ReadSumPairs(sumsMapping))
    for (const std::string& input : {sum.name, SumColumn(sum.name, BasisColumn::UpdBefore), SumColumn(sum.name, BasisColumn::Upd),
                                     SumColumn(sum.name, BasisColumn::UpdAfter), SumColumn(sum.name, BasisColumn::Dist)})
      if (data.FindField(input)) add(input + "=Iif(" + input + " is null, 0, " + input + ")");
  // The sums fold onto what a row holds, so the end columns start empty.
  for (const std::string& column : EndColumns(sumsMapping, hasNextBasis))
    if (data.FindField(column)) add(column + "=null");
  if (!items.empty()) GroupIntoBasis(data, nullptr, items);
  TStaticSet scratch;
  CopyRows(data, scratch);
  GroupIntoBasis(data, &scratch, rule);
}

// --- Properties -----------------------------------------------------------------------------------

std::string TTruncBalanceMan::MapPropName(const std::string& name) {
  for (const auto& [russian, english] : kPropertyNames)
    if (SameText(name, russian)) return english;
  return TEventedObject::MapPropName(name);
}

// Reading is not always passive here. The operations list is filtered anew, the current basis is
// prepared if need be, and the next and previous bases move the cursor, so reading the next basis
// twice goes two steps down.
Variant TTruncBalanceMan::Get_PropValue(const std::string& name) {
  const std::string key = MapPropName(name);
  if (SameText(key, kCorrection)) return LayerValue(correction_);
  if (SameText(key, kCursor)) return Interface(ComPtr<IUnknown>(cursor_));
  if (SameText(key, kOpersList)) return LayerValue(GetOpersList());
  if (SameText(key, kCurrentBasis)) return LayerValue(ReadCurrentBasis());
  if (SameText(key, kNextBasis)) return LayerValue(MoveNext());
  if (SameText(key, kPreviousBasis)) return LayerValue(MovePrevious());
  if (SameText(key, kMappingKeys)) return Variant(mappingKeys_);
  if (SameText(key, kMappingParams)) return Variant(mappingParams_);
  if (SameText(key, kCache)) return Interface(ComPtr<IUnknown>(Cache()));
  if (SameText(key, kBasisType)) return Variant(basisType_);
  if (SameText(key, kUseFacialAcc)) return Variant(useFacialAccClsCondition_);
  if (SameText(key, kCombine)) return Variant(combineAfterBeforeAction_);
  if (SameText(key, kInterfaceFilter)) return Variant(interfaceFilter_);
  return TEventedObject::Get_PropValue(name);
}

void TTruncBalanceMan::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string key = MapPropName(name);
  if (SameText(key, kCorrection)) {
    // Only stored: Init takes the operations list from it, so after a change of request the basis
    // type has to be set again.
    correction_ = value.AsInterface<ILayer>();
  } else if (SameText(key, kOpersForLayers)) {
    opersForLayers_ = value.AsInterface<ILayer>();
  } else if (SameText(key, kBasisType)) {
    // Init reads the stored type, hence this order. It also turns the requests before and after on
    // again, so that switch has to be set after the basis type to last.
    basisType_ = static_cast<int32_t>(WholeNumberOfValue(value));
    Init();
  } else if (SameText(key, kUseFacialAcc)) {
    useFacialAccClsCondition_ = WholeNumberOfValue(value) != 0;
  } else if (SameText(key, kCombine)) {
    combineAfterBeforeAction_ = WholeNumberOfValue(value) != 0;
  } else if (SameText(key, kInterfaceFilter)) {
    interfaceFilter_ = WholeNumberOfValue(value) != 0;
  } else if (SameText(key, kEnableAfterBefore)) {
    enableAfterBeforeAction_ = WholeNumberOfValue(value) != 0;
  } else {
    TEventedObject::Set_PropValue(name, value);
  }
}

ComPtr<IList> TTruncBalanceMan::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // Listing reports the neighbours as nil rather than walking the cursor to them.
  list->Add(MakePropDescription("Поправка", pkObject, LayerValue(correction_)));
  list->Add(MakePropDescription("КурсорПоБазисам", pkObject, Interface(ComPtr<IUnknown>(cursor_))));
  // The fields are listed as they stand, without the getters, so listing neither filters the
  // operations, nor prepares a basis, nor creates the cache.
  list->Add(MakePropDescription("СписокОпераций", pkObject, LayerValue(opersList_)));
  list->Add(MakePropDescription("ТекущийБазис", pkObject, LayerValue(currentBasis_)));
  list->Add(MakePropDescription(kNextBasis, pkObject, Variant::Null()));
  list->Add(MakePropDescription(kPreviousBasis, pkObject, Variant::Null()));
  list->Add(MakePropDescription(kMappingKeys, pkString, Variant(mappingKeys_)));
  list->Add(MakePropDescription(kMappingParams, pkString, Variant(mappingParams_)));
  list->Add(MakePropDescription("Кэш", pkObject, Interface(ComPtr<IUnknown>(cache_))));
  list->Add(MakePropDescription("ТипБазиса", pkInteger, Variant(basisType_)));
  list->Add(MakePropDescription("ОграничитьПоЛС", pkBoolean, Variant(useFacialAccClsCondition_)));
  list->Add(MakePropDescription("ОбъединитьЗаявкиДоИПосле", pkBoolean, Variant(combineAfterBeforeAction_)));
  list->Add(MakePropDescription(kInterfaceFilter, pkBoolean, Variant(interfaceFilter_)));
  return list;
}

ComPtr<IList> TTruncBalanceMan::EnumConnectionPoints() {
  static constexpr std::string_view kEvents[] = {"ПолучитьСледБазис", "ПолучитьПредБазис"};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

void TTruncBalanceMan::Finalize() {
  if (cursor_) cursor_->Finalize();
  if (opersList_) {
    // The list is a detail of the request layer and can live on after the manager, so the filter
    // of the last basis must not stay on it.
    TStaticSet& data = *opersList_->GetData();
    data.SetFilter("");
    data.SetFiltered(false);
  }
  if (basisBind_) {
    basisBind_->Disconnect();
    basisBind_->Finalize();
    basisBind_.Reset();
  }
  if (cache_) cache_->Finalize();
  amendments_.Reset();
  unpreparedDescriptions_.clear();
  TEventedObject::Finalize();
}

ComPtr<IObjectCache> TTruncBalanceMan::Cache() {
  if (!cache_) cache_ = MakeCom<TObjectCache>();
  return cache_;
}

// --- Bases ----------------------------------------------------------------------------------------

void TTruncBalanceMan::Init() {
  enableAfterBeforeAction_ = true;
  if (basisType_ == -1) throw EIllegalArgumentException(kName, "не зажан тип базиса в слое описаний курсора", "Init");
  // Called for its check alone: without a request layer Init stops here, before the old cursor is
  // given up.
  RequestRow(correction_);
  if (cursor_) cursor_->Finalize();
  cursor_.Reset();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ТипБазиса", Variant(basisType_));
  try {
    cursor_ = CreateObjectAs<IBasisesCursor>(kBasisesCursorFactoryName, params.Get());
  } catch (const EBaseException&) {
  }
  if (!cursor_) throw EIllegalArgumentException(kName, "не могу создать объект: Курсор по базисам", "Init");
  currentBasis_ = cursor_->Current();
  basisKeysMapping_ = CursorText("МаппингКлючей");
  basisSumsMapping_ = CursorText("МаппингСумм");
  opersList_ = correction_->GetDetail("Операции", false, false);
  FilterOpersList();
}

std::string TTruncBalanceMan::CursorText(const char* property) {
  auto accessor = QueryAs<IObjectPropsAccessor>(cursor_.Get());
  return accessor ? accessor->GetPropValue(property).AsString() : std::string();
}

void TTruncBalanceMan::FilterOpersList() {
  if (!opersList_ || !currentBasis_) return;
  TStaticSet& data = *opersList_->GetData();
  WithControlsOff(data, [&] {
    // The alias travels as a literal of the filter language, whatever characters it holds.
    data.SetFilter("Слой_Алиас = " + QuoteExprString(AliasOf(*currentBasis_)));
    data.SetFiltered(true);
  });
}

ComPtr<ILayer> TTruncBalanceMan::GetOpersList() {
  FilterOpersList();
  return opersList_;
}

// Needs currentBasis_, which the callers have checked or just set. The members then describe this
// basis until the next load, and the grouping rules in FillBasis and GroupRequests are built from
// them.
void TTruncBalanceMan::LoadBasisMappings() {
  if (!opersForLayers_) throw EIllegalArgumentException(kName, "TTruncBalanceMan: не задан слой ОперацииПоСлоям");
  const std::string alias = AliasOf(*currentBasis_);
  mappingKeys_ = SetFieldMapping(*opersForLayers_, alias, "Маппинг.Ключи", kMappingOperationType);
  mappingParams_ = SetFieldMapping(*opersForLayers_, alias, "Маппинг.Параметры", kMappingOperationType);
  // The names go into grouping rules: a basis with a name that is no plain identifier is refused
  // before anything is opened or applied.
  ReadKeyPairs(mappingKeys_);
  ReadSumPairs(mappingParams_);
}

// The mappings and hidden keys are loaded on each read, but PrepareBasis returns at once for an
// open basis, so repeated reads do not apply the changes twice.
ComPtr<ILayer> TTruncBalanceMan::ReadCurrentBasis() {
  if (!currentBasis_) return {};
  hiddenKeys_ = CursorText("СкрытыеКлючи");
  LoadBasisMappings();
  PrepareBasis(*currentBasis_);
  return currentBasis_;
}

ComPtr<ILayer> TTruncBalanceMan::MoveNext() {
  if (!cursor_) return {};
  // The upper basis and its mappings are saved now, because the lines below overwrite the members
  // with those of the next basis. The mappings are filled only once the upper basis has been read
  // or moved to.
  const ComPtr<ILayer> upper = currentBasis_;
  const std::string upperKeys = mappingKeys_;
  const std::string upperParams = mappingParams_;
  ComPtr<ILayer> next = cursor_->Next(true);
  // When there is no next basis no member has changed yet, so the current basis and its mappings
  // stay valid.
  if (!next) return {};
  currentBasis_ = next;
  FilterOpersList();
  LoadBasisMappings();
  // Read after Next, since the cursor answers for the basis it stands on.
  hiddenKeys_ = CursorText("СкрытыеКлючи");
  PrepareBasis(*next);
  if (upper && next->GetData()->Active()) ConnectBasises(*next, *upper, upperParams, upperKeys);
  return next;
}

// No binding is made on the way up; ConnectBasises links a basis to its upper one only when
// MoveNext goes down.
ComPtr<ILayer> TTruncBalanceMan::MovePrevious() {
  if (!cursor_) return {};
  ComPtr<ILayer> previous = cursor_->Previous();
  if (!previous) return {};
  currentBasis_ = previous;
  LoadBasisMappings();
  hiddenKeys_ = CursorText("СкрытыеКлючи");
  PrepareBasis(*previous);
  FilterOpersList();
  return previous;
}

void TTruncBalanceMan::ConnectBasises(ILayer& lower, ILayer& upper, const std::string& paramsMapping,
                                      const std::string& keysMapping) {
  if (!basisBind_) {
    ComPtr<IObjectsBindDef> definition = FindBindDef(kBasisBindName);
    if (!definition) throw EBaseException(kName, std::string("Не удалось найти связь ") + kBasisBindName, "ConnectBasises");
    basisBind_ = TStdObjectsBind::Create(definition.Get());
  }
  // One bind serves the whole walk, so it drops the old pair before taking the new one: after
  // moving from basis 1 to 2 and on to 3, it links 3 to 2 and no longer 2 to 1.
  basisBind_->Disconnect();
  basisBind_->Set_Obj("Базис", ComPtr<IObject>(&lower));
  basisBind_->Set_Obj("ВерхнийБазис", ComPtr<IObject>(&upper));
  basisBind_->Set_Obj("МаппингКлючи", MakeCom<TStringValue>(keysMapping));
  basisBind_->Set_Obj("МаппингПараметры", MakeCom<TStringValue>(paramsMapping));
  basisBind_->Connect();
}

void TTruncBalanceMan::RefreshNotesFromOperations() {
  constexpr int32_t kNoteOperationType = 4;
  if (!currentBasis_ || !opersForLayers_) return;
  const std::string alias = AliasOf(*currentBasis_);
  std::string keys, notes;
  // A basis without a note operation is normal, so the error from SetFieldMapping means there is
  // nothing to copy, and a half-read mapping is dropped whole.
  try {
    keys = SetFieldMapping(*opersForLayers_, alias, "Маппинг.Ключи", kNoteOperationType);
    notes = SetFieldMapping(*opersForLayers_, alias, "Маппинг.Параметры", kNoteOperationType);
  } catch (const EBaseException&) {
    keys.clear();
    notes.clear();
  }
  if (keys.empty() && notes.empty()) return;
  std::string joined;
  for (const TNamePair& key : ReadKeyPairs(keys)) joined += (joined.empty() ? "" : ",") + key.name;
  // The note pairs are copied as they are (target=source), each name checked like every rule's.
  std::string items;
  for (const TNamePair& note : ReadSumPairs(notes))
    items += (items.empty() ? "" : ";") + note.name + (note.value.empty() ? "" : "=" + note.value);
  TStaticSet& basis = *currentBasis_->GetData();
  // Old notes are blanked first, so a note whose operation is gone does not remain.
  if (!basis.IsEmpty()) GroupIntoBasis(basis, nullptr, "Примечание=''");
  TStaticSet& operations = *GetOpersList()->GetData();
  WithControlsOff(operations, [&] {
    TPositionGuard position(operations);
    for (operations.First(); !operations.Eof(); operations.Next()) {
      if (operations.FieldByName("ТипОперации").AsInteger() != kNoteOperationType) continue;
      // The detail belongs to the operation the loop stands on, so it is fetched anew for each.
      ComPtr<ILayer> rows = opersList_->GetDetail("ОписаниеОперации", false, false);
      // Keys A and B with a note pair N and M give "keys=A,B;N=M": rows of the operation meet
      // basis rows by the keys, and insert=false keeps rows without a match out of the basis.
      GroupIntoBasis(basis, rows->GetData(), "insert=false;default=false;keys=" + joined + ";" + items);
    }
  });
}

// --- Preparing a basis ----------------------------------------------------------------------------

void TTruncBalanceMan::RestoreUnpreparedDescription(ILayer& basis) {
  // Layers are matched by address. The list holds a reference to each, so an address cannot pass
  // to another layer while it is listed.
  for (const auto& [layer, unprepared] : unpreparedDescriptions_) {
    if (layer.Get() != &basis) continue;
    // Its data was closed after a preparation (a failed one closes it): the generated columns,
    // their handlers and the locked fields must not meet the basis's own opening.
    basis.GetDescription()->Pump(unprepared.Get());
    // Pumping leaves the rows unordered; the fields are read in their stored order.
    basis.GetDescription()->Fields()->Data().SetIndexFieldNames(unprepared->Fields()->Data().IndexFieldNames());
    basis.Customize(basis.GetLayerOptions());
    return;
  }
  unpreparedDescriptions_.emplace_back(ComPtr<ILayer>(&basis), basis.GetDescription()->CloneDescription());
}

void TTruncBalanceMan::PrepareBasis(ILayer& basis) {
  // Open data is the mark of a prepared basis, which is why a failed filling has to close it.
  if (basis.GetData() && basis.GetData()->Active()) return;
  RestoreUnpreparedDescription(basis);
  TStaticSet& request = RequestRow(correction_);
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Version.Сборка", request.FieldByName("Сборка_Код").Value());
  context->Set("$Layer.Сотояние", Variant(int32_t{1}));
  if (useFacialAccClsCondition_) context->Set("$Layer.FacialAccCls", request.FieldByName("FacialAccCls").Value());
  basis.Open(context.Get(), true);
  try {
    FillBasis(basis);
  } catch (...) {
    // A basis left open would count as prepared: closed, it is prepared again on the next visit.
    if (basis.GetData()) basis.GetData()->Close();
    throw;
  }
}

// The order of the steps matters. The other amendments shape the starting amounts before the rows
// are grouped by the mapped and hidden keys; the changes of requests and operations are then
// added, and the end columns are worked out from the sums last.
void TTruncBalanceMan::FillBasis(ILayer& basis) {
  ApplyOtherAmendments(basis);

  TStaticSet& data = *basis.GetData();
  {
    TStaticSet scratch;
    // The rows are copied before Close, as they are grouped back into the reopened set from this
    // copy.
    CopyRows(data, scratch);
    data.Close();
    data.Open();
    GroupIntoBasis(data, &scratch, "insert=true;keys=" + BuildBasisKeysRule(mappingKeys_, hiddenKeys_) + ";" +
                                 BuildBasisSumsRule(mappingParams_));
  }

  auto prepare = MakeCom<TParamValues>();
  prepare->Set_AsItf("Таблица", ComPtr<IUnknown>(ComPtr<ILayer>(&basis)));
  prepare->Set_AsString("ГодПланирования", "2009");
  prepare->Set_AsString("ПоляСумм", mappingParams_);
  prepare->Set_AsItf("КурсорПоБазисам", ComPtr<IUnknown>(cursor_));
  prepare->Set_AsItf("Заявка", ComPtr<IUnknown>(correction_));
  prepare->Set_AsString("СкрытыеКлючи", hiddenKeys_);
  prepare->Set_Value("ОбъединитьЗаявкиДоИПосле", Variant(combineAfterBeforeAction_));
  CreateController(kPrepareBalanceTableName)->Execute(prepare.Get());

  if (enableAfterBeforeAction_) {
    ComPtr<ILayer> requests = RequestsLayer();
    // Combined, one pass over all other requests fills the before column; otherwise two passes
    // fill the before and the after column.
    if (combineAfterBeforeAction_) {
      GroupRequests(*requests, basis, Requests::All);
    } else {
      GroupRequests(*requests, basis, Requests::Before);
      GroupRequests(*requests, basis, Requests::After);
    }
  }
  // The operations' own library groups their data; a product without it shows no change of this
  // request.
  if (ComPtr<IController> operations = FindController(kGroupOperationsController)) {
    auto model = MakeCom<TParamValues>();
    // The controller gets the manager itself. The basis is already current and open at this point,
    // so reading ТекущийБазис from there does not start a second preparation.
    model->Set_AsItf("Модель", ComPtr<IUnknown>(ComPtr<ITruncBalanceManItf>(this)));
    operations->Execute(model.Get());
  }
  RecalcEndColumns(basis, mappingKeys_, mappingParams_, cursor_->HasNext());
  auto layer = MakeCom<TParamValues>();
  layer->Set_AsItf("Layer", ComPtr<IUnknown>(ComPtr<ILayer>(&basis)));
  layer->Set_AsItf("Слой", ComPtr<IUnknown>(ComPtr<ILayer>(&basis)));
  // The linked fields may write the generated columns again (the same amounts, written anew when
  // their text differs), so the basis's fields are writable meanwhile.
  WithFieldsWritable(data, [&] {
    MakeCom<TLayerDereferenceController>(true)->Execute(layer.Get());
    MakeCom<TLayerRecalcFieldsController>()->Execute(layer.Get());
  });
}

void TTruncBalanceMan::ApplyOtherAmendments(ILayer& basis) {
  TStaticSet& request = RequestRow(correction_);
  ComPtr<ILayersManager> manager = RequiredLayersManager(kName);
  ComPtr<ILayer> settings = manager->CreateLayer(Variant("РеестрПоправок.Настройки"));
  settings->Open(nullptr, true);
  // A missing setting counts as true: without it only approved amendments are applied.
  bool onlyApproved = true;
  if (settings->GetData()->Locate("Ключ", Variant(kOnlyApprovedSetting)))
    onlyApproved = settings->GetData()->FieldByName("Значение").AsBoolean();

  const Variant amendmentID = request.FieldByName("Поправка_ИД").Value();
  const Variant assembly = request.FieldByName("Сборка_Код").Value();
  ComPtr<IObjectCache> cache = Cache();
  // Put before any early return, so these ids are in the cache even when no other amendment
  // applies.
  cache->Put("ПоправкаИД", amendmentID, false);
  cache->Put("ЗаявкаИД", request.FieldByName("ИД").Value(), false);
  cache->Put("КодСборки", assembly, false);

  ComPtr<IVariables> restriction = CoVariables::Create();
  if (useFacialAccClsCondition_) {
    const TField& account = request.FieldByName("FacialAccCls");
    const std::string code = Trim(account.AsString());
    if (!code.empty() && code != "0") restriction->Set("$Layer.FacialAccCls", account.Value());
  }

  Variant project;
  // The amendments are opened for the first basis and kept for the next ones, already limited to
  // the law project.
  if (!amendments_) {
    try {
      amendments_ = CreateObjectAs<ILayer>(kAmendmentsAlias);
    } catch (const EBaseException&) {
    }
    if (!amendments_)
      throw EBaseException(kName, std::string("Ошибка применения поправок: не могу создать слой ") + kAmendmentsAlias);
    ComPtr<IVariables> byAssembly = CoVariables::Create();
    byAssembly->Set("$Layer.Сборка_Код", assembly);
    amendments_->Open(byAssembly.Get(), true);
    TStaticSet& rows = *amendments_->GetData();
    if (rows.Locate("ИД", amendmentID)) {
      project = rows.FieldByName("Проект_ИД").Value();
      // The range is set on the index fields, so the index has to be chosen first. After this the
      // set shows just the amendments of this project.
      rows.SetIndexFieldNames("Проект_ИД");
      rows.SetRange({project}, {project});
    } else {
      // Without the request's own amendment its law project is unknown: the amendments of every
      // other project must not be taken for its starting state.
      rows.SetFilter("1 = 0");
      rows.SetFiltered(true);
    }
  } else if (!amendments_->GetData()->IsEmpty()) {
    project = amendments_->GetData()->FieldByName("Проект_ИД").Value();
  }

  std::string others;
  TStaticSet& rows = *amendments_->GetData();
  WithControlsOff(rows, [&] {
    for (rows.First(); !rows.Eof(); rows.Next()) {
      // With own amendment 12 and a set of 10 (approved), 11 (not approved), 12 and 14 (approved),
      // the list is "10,14", or "10,11,14" when unapproved ones count too.
      if (rows.FieldByName("ИД").Value() == amendmentID) continue;
      if (onlyApproved && rows.FieldByName("AcceptDate").IsNull()) continue;
      others += (others.empty() ? "" : ",") + rows.FieldByName("ИД").AsString();
    }
  });
  if (others.empty()) return;
  cache->Put("ПоправкиИД", Variant(others), false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ.ИД", project);
  params->Set_AsItf("Слой", ComPtr<IUnknown>(ComPtr<ILayer>(&basis)));
  params->Set_AsString("Поправки.Список", others);
  params->Set_AsItf("ПараметрыОграниченийЗаявок", ComPtr<IUnknown>(restriction));
  CreateController(kApplyAmendmentsController)->Execute(params.Get());
}

// GroupRequests takes the amendment and the current request from the current row, so a freshly
// opened layer is moved to the same request. With the interface filter on, the request layer
// itself is used with the rows it holds.
ComPtr<ILayer> TTruncBalanceMan::RequestsLayer() {
  if (interfaceFilter_) return correction_;
  ComPtr<ILayer> requests = CreateObjectAs<ILayer>(kRequestsAlias);
  if (!requests) throw EClassNotSupported(kRequestsAlias);
  requests->Open(nullptr, true);
  requests->GetData()->Locate("ИД", RequestRow(correction_).FieldByName("ИД").Value());
  return requests;
}

void TTruncBalanceMan::GroupRequests(ILayer& requests, ILayer& basis, Requests which) {
  TStaticSet& data = *requests.GetData();
  // Both values are read before the index and range change, which may move the current row.
  const Variant amendment = data.FieldByName("Поправка_ИД").Value();
  const Variant current = data.FieldByName("ИД").Value();
  std::string list;
  {
    // The guards are undone in reverse: first the view, then the position in it, then the update
    // bracket. The set may be the request layer itself, which has to come back as it was.
    TSetUpdateBracket updating(data);
    TPositionGuard position(data);
    TViewGuard view(data);
    const Variant top(kTopBound);
    if (useFacialAccClsCondition_) {
      const TField& account = data.FieldByName("FacialAccCls");
      const std::string mask = requests.GetDescription()->Fields()->Find("FacialAccCls")
                                   ? requests.GetDescription()->Fields()->Get_Mask()
                                   : std::string();
      // The upper bound comes from a different function for text and numeric accounts, and the
      // field's type decides.
      const bool text = account.DataType() == FieldType::String || account.DataType() == FieldType::WideString;
      const Variant low = account.Value();
      const Variant up = text ? Variant(UpLastNullsClsStr(account.AsString(), mask))
                              : Variant(UpLastNullsClsVal(mask, account.AsInteger()));
      // The account stands before the priority in the index, so with this restriction before and
      // after are judged by account first, then priority, then number.
      data.SetIndexFieldNames("Поправка_ИД;FacialAccCls;Приоритет;Номер");
      data.SetRange({amendment, low, Variant(int32_t{0}), Variant(int32_t{0})}, {amendment, up, top, top});
    } else {
      data.SetIndexFieldNames("Поправка_ИД;Приоритет;Номер");
      data.SetRange({amendment, Variant(int32_t{0}), Variant(int32_t{0})}, {amendment, top, top});
    }
    bool afterCurrent = false;
    for (data.First(); !data.Eof(); data.Next()) {
      // With ids 4, 7, 9, 12 in order, 9 current and 7 rejected, Before lists 4, After lists 12
      // and All lists both. The current request is tested ahead of RejectDate, so it divides the
      // list even if it is rejected itself.
      if (data.FieldByName("ИД").Value() == current) {
        afterCurrent = true;
        continue;
      }
      if (!data.FieldByName("RejectDate").IsNull()) continue;
      const bool wanted = which == Requests::All || (which == Requests::Before ? !afterCurrent : afterCurrent);
      if (wanted) list += (list.empty() ? "" : ",") + data.FieldByName("ИД").AsString();
    }
  }
  if (list.empty()) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Поправка.ИД", amendment);
  params->Set_AsString("Заявки.Список", list);
  params->Set_AsString("Слой.Алиас", AliasOf(basis));
  params->Set_Value("ВыбратьТолькоЗаявки", Variant(true));
  CreateController(kApplyRequestsController)->Execute(params.Get());
  // The controller returns the changes in the same parameter set; if it left none, the basis stays
  // as it is.
  ComPtr<ILayer> changes = params->HasValue("Слой") ? params->Get_AsItf("Слой").As<ILayer>() : ComPtr<ILayer>();
  if (!changes) return;
  // All shares the before column, which then holds the changes of both sides.
  const char* column = which == Requests::After ? BasisColumn::UpdAfter : BasisColumn::UpdBefore;
  // Count=Sum(1) adds one to a basis row for each change row that meets it by the keys, hidden
  // ones included.
  GroupIntoBasis(*basis.GetData(), changes->GetData(), "default=false;insert=true;keys=" + MergeHiddenKeys(mappingKeys_, hiddenKeys_) +
                                                     ";" + BuildChangeSumsRule(mappingParams_, column) + ";Count=Sum(1)");
}

// --- Factory --------------------------------------------------------------------------------------

ComPtr<IUnknown> TTruncBalanceManFactory::CreateObject(const std::string& name) { throw ECreateObjectNotSupported(name); }

bool TTruncBalanceManFactory::CreateObjectGetItf(const std::string&, const GUID& iid, ComPtr<IUnknown>& object,
                                                 IParamValues*) {
  // Cleared first, so a refused interface leaves the caller with null; the new manager is then
  // released with its last reference.
  object = {};
  auto manager = MakeCom<TTruncBalanceMan>();
  if (!Supports(static_cast<ITruncBalanceManItf*>(manager.Get()), iid)) return false;
  object = ComPtr<ITruncBalanceManItf>(manager);
  return true;
}

}  // namespace mv
