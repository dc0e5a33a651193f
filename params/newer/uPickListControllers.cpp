/*
 * Builds the child parameters of each kind and translates between the captions a line shows and
 * the values stored. Initialisers enter through TParamController::Execute, add children and
 * connect the pick-list controllers to the list children; from then on CaptionOfValue serves
 * reading and ValueOfCaption serves writing. The date range controller works in two phases: it
 * first builds the comparison child and connects itself to it, and is later called by that child's
 * "УстановитьЗначение" to add or detach the interval's end. AddChild's nil answer for a child that
 * exists is what keeps repeated initialisation from changing anything.
 */
#include "params/newer/uPickListControllers.h"

#include "engine/fields/uCommonUtils.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/zelmar5/uInspectorLineItf.h"

namespace mv {

const char* const kStringComparisons = R"("Содержит строку=containing","Начинается с=starting","Равно==")";
const char* const kNumberComparisons =
    R"("Равно==","Больше=>","Меньше=<","Больше или равно=>=","Меньше или равно=<=","Не равно=<>")";
// FollowComparison tests for the value "between"; if it changed here alone, the interval's end
// would no longer appear.
const char* const kDateComparisons =
    R"("Равна==","Не позднее=<=","Ранее=<","Не ранее=>=","Позднее=>","Интервал=between")";
const char* const kAcceptDateKinds = R"("Не ограничивать=0","Дата принятия=4")";

namespace {

constexpr const char* kDateToSuffix = ".dateTo";
constexpr const char* kDateParamKind = "Платформа.ПараметрыОграничений.Параметр.Дата";

// The child `name` of the parameter, or nil.
ComPtr<IParamDescription> ChildNamed(IParamDescription& param, const std::string& name) {
  return QueryAs<IParamDescription>(param.GetChildrenMap()->Get(name));
}

// The comparison child with its list and initial value; nil when the parameter had one.
ComPtr<IParamDescription> AddComparisonChild(IParamDescription& param, const char* list, const char* initial) {
  auto child = param.AddChild(param.GetName() + kOperationSuffix);
  if (!child) return {};
  child->SetCaption("Тип ограничения");
  child->SetLevel(param.GetLevel() + 1);
  child->SetReadOnly(true);
  child->AddValueListItem(list);
  child->SetPropValue("ЭтоСписок", Variant(true));
  // The initial value is a stored value, not a caption: "containing" is shown as "Содержит строку"
  // through CaptionOfValue.
  child->SetValue(Variant(initial));
  auto points = QueryAs<IEventedObject>(child);
  points->ConnectController("ПолучитьЗначение", MakeCom<TGetValueParamPickListController>());
  points->ConnectController("УстановитьЗначение", MakeCom<TSetValueParamPickListController>());
  return child;
}

// The inspector line "Объект" of the call; nil when the call names none (no value, or 0).
const IInspectorLine* LineArgument(IParamValues& call, const std::string& className) {
  if (!call.HasValue("Объект")) return nullptr;
  const Variant value = call.Get_Value("Объект");
  int64_t handle = 0;
  // Only an empty value or a readable 0 means no line; a value that cannot be read as an integer
  // goes on to HandleArgument.
  if (value.IsNullOrEmpty() || (value.TryAsInt64(handle) && handle == 0)) return nullptr;
  return &HandleArgument<IInspectorLine>(&call, "Объект", className);
}

// Adds or detaches the interval's end after the comparison child, shown on `line`, changed.
void FollowComparison(IParamDescription& comparison, IParamDescription& date, const IInspectorLine* line) {
  // Safe to repeat: "between" with the end present keeps that child and whatever date it holds,
  // and another comparison without an end does nothing. The end is looked up by the same name it
  // is created with, so both uses of kDateToSuffix must agree.
  const bool between = comparison.GetValue().AsString() == "between";
  auto end = ChildNamed(date, date.GetName() + kDateToSuffix);
  if (!between) {
    if (end) date.DetachChild(end.Get());
    return;
  }
  if (end) return;
  auto definition = FindParamDescriptionDef(kDateParamKind);
  if (!definition) return;
  auto made = TParamDescription::Create(definition.Get(), nullptr);
  made->SetLevel(comparison.GetLevel());
  made->SetName(date.GetName() + kDateToSuffix);
  made->SetCaption("и не позднее");
  made->SetActive(true);
  if (line) made->SetPosition(line->Index() - 1);
  made->Initialize(nullptr);
  // Attached last, when the name, level, position and initialisation are already in place.
  date.AttachChild(made.Get());
}

}  // namespace

std::string PickListItem(const std::string& caption, const std::string& value) {
  std::string item = "\"";
  // Inner quotes are doubled so the item reads back whole: caption Слой "А" with value 5 becomes
  // "Слой ""А""=5".
  for (char c : caption + "=" + value) item += c == '"' ? std::string("\"\"") : std::string(1, c);
  return item + "\"";
}

std::vector<std::pair<std::string, std::string>> PickListPairs(const std::string& valueList) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : ReadCommaList(valueList))
    if (item.find('=') != std::string::npos) pairs.emplace_back(ExtractPairName(item), ExtractPairValue(item, false));
  return pairs;
}

std::string CaptionOfValue(const std::string& valueList, const std::string& value) {
  for (const auto& [caption, itemValue] : PickListPairs(valueList))
    if (itemValue == value) return caption;
  return value;
}

std::string ValueOfCaption(const std::string& valueList, const std::string& caption) {
  for (const auto& [itemCaption, value] : PickListPairs(valueList))
    if (itemCaption == caption) return value;
  return caption;
}

void TParamController::Execute(IParamValues* params) {
  CheckRequired(params);
  Perform(*ParamArgument(params, "Параметр", ClassName()), *params);
}

void TInitParamStringController::Perform(IParamDescription& param, IParamValues&) {
  AddComparisonChild(param, kStringComparisons, "containing");
}

void TInitParamFloatController::Perform(IParamDescription& param, IParamValues&) {
  AddComparisonChild(param, kNumberComparisons, "=");
}

void TInitParamDateRangeController::Perform(IParamDescription& param, IParamValues& call) {
  // "ТипВызова" tells the two phases apart. The initialising call has none; the connection made
  // below supplies the constant 1. In that second phase `param` is the comparison child, and the
  // date parameter arrives as "Владелец", the container given to ConnectController.
  if (call.HasValue("ТипВызова")) {
    if (call.Get_Value("ТипВызова").AsString() != "1") return;
    FollowComparison(param, *ParamArgument(&call, "Владелец", ClassName()), LineArgument(call, ClassName()));
    return;
  }
  auto child = AddComparisonChild(param, kDateComparisons, "=");
  if (!child) return;
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ControllerName(GetInternalObjectName());
  definition->Set_ConnectionPointName("УстановитьЗначение");
  definition->Get_ParamMappings()->AddAll(ParseParamsMappingText(kDateRangeMapping).Get());
  // FollowComparison reads the child's stored value, not the call's text, so it depends on the
  // set-value controller, which AddComparisonChild connected to the same point earlier, having run
  // first.
  QueryAs<IEventedObject>(child)->ConnectController(definition.Get(), QueryAs<IObject>(&param).Get());
}

void TInitParamAcceptDateController::Perform(IParamDescription& param, IParamValues&) {
  const int32_t level = param.GetLevel() + 1;
  for (const auto& [name, caption] : {std::pair{"КонечнаяДата", "По"}, std::pair{"НачальнаяДата", "С"}})
    if (auto date = param.AddChild(name)) {
      date->SetCaption(caption);
      date->SetLevel(level);
      date->SetValueType(4);
      date->SetPropValue("ЭтоСписок", Variant(true));
      date->SetMask("99/99/9999");
    }
  auto kind = param.AddChild("Даты");
  if (!kind) return;
  kind->SetCaption("Тип даты");
  kind->SetLevel(level);
  kind->SetReadOnly(true);
  kind->SetValueType(1);
  // The 0 matches "Не ограничивать=0" in the default list. A parameter's own list replaces that
  // default entirely, and without an item of value 0 the line would show "0" itself.
  kind->SetValue(Variant(int32_t{0}));
  kind->SetPropValue("ЭтоСписок", Variant(true));
  const std::string own = param.GetValueList();
  kind->AddValueListItem(own.empty() ? kAcceptDateKinds : own);
  auto points = QueryAs<IEventedObject>(kind);
  points->ConnectController("ПолучитьЗначение", MakeCom<TGetValueParamPickListController>());
  points->ConnectController("УстановитьЗначение", MakeCom<TSetValueParamPickListController>());
}

void TInitParamEnumController::Perform(IParamDescription& param, IParamValues&) {
  for (const std::string& item : ReadCommaList(param.GetValueList())) {
    const std::string caption = ExtractPairName(item);
    auto flag = param.AddChild(param.GetName() + "." + caption);
    // Two items with the same caption give the same child name, so the first one keeps its value
    // and the later one is skipped.
    if (!flag) continue;
    flag->SetCaption(caption);
    flag->SetLevel(param.GetLevel() + 1);
    flag->SetReadOnly(true);
    flag->SetValueType(5);
    // The inner Variant holds the item's text so that AsInt32 can convert it; the outer one stores
    // the integer. Item "Красный=2" gives the flag the number 2, not the text "2".
    flag->SetValue(Variant(Variant(ExtractPairValue(item, false)).AsInt32()));
    QueryAs<IEventedObject>(flag)->ConnectController("ПолучитьЗначение", MakeCom<TGetValueFlagParamController>());
  }
}

void TGetValueParamPickListController::Perform(IParamDescription& param, IParamValues& call) {
  call.Set_AsString("Текст", CaptionOfValue(param.GetValueList(), param.GetValue().AsString()));
}

void TSetValueParamPickListController::ApplyCaption(IParamDescription& param, const std::string& caption) {
  // The reverse of the reading controller: "Больше или равно" is stored as ">=". An exception
  // derived from std::exception, thrown here or in an override, becomes "Результат" = false in
  // Perform.
  param.SetValue(Variant(ValueOfCaption(param.GetValueList(), caption)));
}

void TSetValueParamPickListController::Perform(IParamDescription& param, IParamValues& call) {
  call.Set_Value("Результат", Variant(true));
  try {
    // The text is read inside the try as well, so a failure to read it is also answered with
    // false.
    ApplyCaption(param, call.Get_AsString("Текст"));
  } catch (const std::exception&) {
    // A caption that cannot be applied is reported to the caller only through "Результат".
    call.Set_Value("Результат", Variant(false));
  }
}

}  // namespace mv
