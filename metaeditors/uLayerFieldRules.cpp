/*
 * Decides which columns of a layer's field row may be edited, checks and splits what is saved, and
 * supplies the lists and captions the rows show. Roles and types are plain integers that match
 * positions in the name lists, so the rules and the lists must change together. An inclusion type
 * takes two calls: AggregationTypeItems builds the list for a role and type, and
 * AggregationTypeValue turns a position in that same list into the stored value. Only constant
 * tables, built on first use, outlive a call.
 */
#include "metaeditors/uLayerFieldRules.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

bool OneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

constexpr const char* kClearItem = "Очистить";
// Serves both as the position of "Контекст" in the full list and as the value stored for it, so
// moving that name breaks both uses.
constexpr int kContextAggregation = 4;

}  // namespace

// The position is the type code: a Boolean column is given type 7, and position 7 is "Флаг".
// Inserting or reordering a name would shift the codes tested throughout these rules, so new names
// belong at the end.
const std::vector<std::string>& LayerFieldTypeNames() {
  static const std::vector<std::string> names{
      "Не определено", "Целое", "Дробное", "Строка", "Сумма", "Дата", "Классификатор", "Флаг",
      "Перечисление", "Ссылка (устаревшее)", "Целое в строке", "Дата (старая)", "Номер документа", "Запись слоя",
      "Слой", "Генератор", "Бинарные данные", "Безразмерная строка", "Множественное перечисление",
      "Динамические слой", "Список номеров", "Прикладной тип", "Строковый классификатор"};
  return names;
}

const std::vector<std::string>& LayerFieldRoleNames() {
  static const std::vector<std::string> names{"Системное", "Ключ", "Параметр", "Вычислимый параметр", "Разыменовка",
                                              "Заголовок"};
  return names;
}

const std::vector<std::string>& LayerFieldReadOnlyNames() {
  static const std::vector<std::string> names{"Открыто", "Только для чтения", "Без ручного ввода",
                                              "Разыменовка с вводом"};
  return names;
}

const std::vector<std::string>& LayerAggregationTypeNames() {
  static const std::vector<std::string> names{kClearItem, "Объект", "Элемент", "Владелец", "Контекст"};
  return names;
}

// r is the field's role and t its type. An empty result means that no rule covers the column, and
// callers must keep it apart from false, which forbids the edit.
std::optional<bool> CanModifyFieldColumn(std::string_view column, int r, int t) {
  if (SameText(column, "ReadOnly")) return OneOf(r, {1, 2, 4}) || OneOf(t, {14, 19});
  if (SameText(column, "Required")) return OneOf(r, {1, 2});
  if (SameText(column, "FieldSize")) return OneOf(t, {3, 10, 20});
  if (SameText(column, "Mask")) return OneOf(t, {1, 2, 3, 4, 6, 10, 20});
  if (SameText(column, "EnumName")) return OneOf(t, {8, 18});
  if (SameText(column, "AggregateFunc")) return OneOf(r, {2, 3});
  if (SameText(column, "ClsName")) return OneOf(t, {6, 13, 14, 15, 19});
  // Types 6, 13, 14 and 19 pass under every role, the rest only under roles 1 and 2: type 5 is
  // editable with role 2 but not with role 3.
  if (SameText(column, "AGGREGATIONTYPE"))
    return OneOf(t, {6, 13, 14, 19}) || (OneOf(r, {1, 2}) && OneOf(t, {1, 3, 5, 6, 10, 12}));
  // The exclusion of type 15 outweighs the role, so role 1 with type 15 is refused although role 1
  // alone would pass.
  if (SameText(column, "NaturalKey")) return (OneOf(r, {1, 2}) || OneOf(t, {6, 13})) && t != 15;
  if (SameText(column, "ClsStoredName")) return t == 13;
  return std::nullopt;
}

TFormulaParts SplitFormula(std::string_view formula) {
  // Characters, not bytes: the columns hold 512 characters each.
  const std::u32string chars = ToCodePoints(formula);
  TFormulaParts parts;
  parts.formula1 = FromCodePoints(chars.substr(0, kFormulaPartLength));
  // With 512 characters or fewer the second part stays empty. The test also keeps substr from
  // throwing, which it does when the start lies beyond the end of a shorter text.
  if (chars.size() > kFormulaPartLength) parts.formula2 = FromCodePoints(chars.substr(kFormulaPartLength));
  return parts;
}

void CheckNaturalKeysUnique(const std::vector<Variant>& naturalKeys) {
  std::unordered_set<int64_t> seen;
  for (const Variant& key : naturalKeys) {
    // Null, empty and 0 all stand for no key, so many rows may share them.
    if (key.IsNullOrEmpty()) continue;
    const int64_t number = key.AsInt64();
    if (number == 0) continue;
    // insert reports false when the number is already in the set, so the second occurrence raises
    // wherever it stands in the list.
    if (!seen.insert(number).second)
      throw EBaseException("TaxLayers",
                           "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые натуральные ключи!",
                           "ssDetailBeforeOperation");
  }
}

std::vector<std::string> AggregationTypeItems(int role, int type) {
  const std::vector<std::string>& names = LayerAggregationTypeNames();
  // Tested before the role, so type 6 with role 1 gets the four object items and never the context
  // pair, even though 6 is also listed below.
  if (OneOf(type, {6, 13, 14, 19})) return {names[0], names[1], names[2], names[3]};
  if (OneOf(role, {1, 2}) && OneOf(type, {1, 3, 5, 6, 10, 12})) return {names[0], names[kContextAggregation]};
  return names;
}

Variant AggregationTypeValue(const std::vector<std::string>& items, int position) {
  // Position 0 is the clearing item and gives an empty value, as does a position outside the list,
  // such as -1 for no selection.
  if (position <= 0 || position >= static_cast<int>(items.size())) return Variant();
  // Recognised by its text because its position varies: it stands at 1 in the two-item list and at
  // 4 in the full one, yet is stored as 4 from both.
  if (items[static_cast<size_t>(position)] == LayerAggregationTypeNames()[kContextAggregation])
    return Variant(kContextAggregation);
  // The remaining items keep the full list's order from 0 in every list that has them, so position
  // and value agree.
  return Variant(position);
}

// Maps names to numbers one way only: 47 stands under both "TypeOperation" and "OperationTypeCls",
// so a number does not always lead back to a single name.
const std::vector<TClassifierKind>& ClassifierKinds() {
  static const std::vector<TClassifierKind> kinds{
      {"KFSR", 2},          {"KVSR", 3},          {"KVR", 4},           {"KCSR", 5},           {"KESR", 7},
      {"SubKESR", 8},       {"KD", 9},            {"DocTypeCls", 11},   {"RegionCLS", 12},     {"FinSourceCls", 13},
      {"FacialAccCls", 41}, {"MeansTypeCls", 49}, {"OKDP", 55},         {"MeasurementCls", 60}, {"TenderObjects", 61},
      {"DirectionCLS", 69}, {"FinTypeCls", 27},   {"FactCls", 28},      {"RejectCls", 50},     {"PaySymbolCls", 45},
      {"TypeOperation", 47}, {"PayTypeCls", 43},  {"BuhPaymentCls", 46}, {"OperationTypeCls", 47},
      {"BuhOperationCls", 71}};
  return kinds;
}

// Compares with case, unlike the column rules: "KFSR" gives 2, "kfsr" gives -1.
int ClassifierTypeOf(std::string_view name) {
  for (const TClassifierKind& kind : ClassifierKinds())
    if (name == kind.name) return kind.type;
  return -1;
}

std::string ClassifierCodeMask(int type) {
  // Only the personal-account classifier's mask is known to the system; the others' masks are
  // the host's and are left for the administrator to type.
  if (type == 41) return "000.00.000.0";
  return {};
}

const std::vector<THandlerKind>& DereferenceHandlers() {
  static const std::vector<THandlerKind> handlers{
      {"Organization", "\"Организация\""}, {"FacialAcc", "\"Лицевой счет\""}, {"Cls", "\"Классификатор\""},
      {"Product", "\"Продукция\""},        {"LayerData", "\"Данные слоя\""},   {"KD", "\"Код дохода\""},
      {"OKDP", "\"ОКДП\""}};
  return handlers;
}

std::string HandlerCaption(std::string_view name) {
  for (const THandlerKind& handler : DereferenceHandlers())
    if (name == handler.name) {
      std::string caption = handler.caption;
      // The table keeps its captions in quotation marks; they are stripped from a copy, so the
      // shared table stays as it was.
      caption.erase(std::remove(caption.begin(), caption.end(), '"'), caption.end());
      return caption;
    }
  return {};
}

std::optional<int> FieldTypeOfColumn(ColumnDataKind kind, std::string_view name) {
  // substr shortens the length to what is there, so a name shorter than the prefix simply compares
  // unequal.
  auto startsWith = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
  switch (kind) {
    // 0 is itself a type, "Не определено", whereas the empty result for Other means that no type
    // is suggested.
    case ColumnDataKind::Unknown: return 0;
    case ColumnDataKind::String: return 3;
    case ColumnDataKind::SmallInt: return 1;
    case ColumnDataKind::Integer:
      // The whole name must match in upper case: "KFSR" gives 6, while "kfsr" or "KFSR2" falls
      // through to 1.
      for (std::string_view classifier : {"KVSR", "KFSR", "KCSR", "KESR", "KVR", "SUBKESR", "MEANSTYPE", "FINSOURCE"})
        if (name == classifier) return 6;
      return 1;
    case ColumnDataKind::Boolean: return 7;
    case ColumnDataKind::Float:
      // Only the beginning of the name counts for Float columns: "STRSUM" gives 4, "DATEX" gives 5
      // and "RATE" gives 2.
      if (startsWith("STR")) return 4;
      if (startsWith("DATE")) return 5;
      return 2;
    case ColumnDataKind::DateTime: return 5;
    case ColumnDataKind::AutoIncrement: return 15;
    case ColumnDataKind::Other: break;
  }
  return std::nullopt;
}

}  // namespace mv
