/*
 * Two controllers for grid columns that are edited through a dialog: one puts an edit button on a
 * named column, the other answers the click on it. The click handler acts only when the clicked
 * field is the result field and the record has an alias, then runs the field tree dialog and
 * writes its choice into the dataset. Both take their objects from the parameters.
 */
#include "workflow/locks/uColumnEditorControllers.h"

#include "platform/zelmar5/uGridColumnItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uLockChecks.h"

namespace mv {

namespace {

// An ordinal in the style set, not a mask: including ordinal 2 sets the bit of value 4.
constexpr int kEditButtonStyle = 2;

// An object passed as itself or as its handle.
ComPtr<IUnknown> ObjectParam(IParamValues* params, std::string_view name) {
  // The object form is tried first, so the value is read as a number only when it holds no object
  // and is not empty.
  const Variant value = params->Get_Value(name);
  if (auto object = ObjectValueAs<IUnknown>(value)) return object;
  if (value.IsNullOrEmpty()) return {};
  return ComPtr<IUnknown>(dynamic_cast<IUnknown*>(ResolveHandle(value.AsInt64())));
}

TStaticSet* DataSetParam(IParamValues* params) {
  const Variant value = params->Get_Value("Датасет");
  // Only a handle is accepted here; an object passed directly gives null, and the caller then does
  // nothing.
  return value.IsNullOrEmpty() || value.IsUnknown() ? nullptr : ResolveHandleAs<TStaticSet>(value.AsInt64());
}

}  // namespace

void TAddEllipsisForColumn::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "ИмяКолонки"});
  const std::string name = params->Get_AsString("ИмяКолонки");
  auto columns = QueryAs<IGridColumns>(ObjectParam(params, "Грид"));
  // A parameter that yields no grid columns skips the loop and ends in the same error as an
  // unknown column name.
  for (int32_t i = 0; columns && i < columns->Count(); ++i) {
    TGridColumn& column = columns->Items(i);
    if (!SameText(column.fieldName, name)) continue;
    IncludeOrdinal(column.editStyle, kEditButtonStyle);
    return;
  }
  throw EBaseException(ClassName(), "Поле " + name + " не найдено и добавить кнопку редактирования на него не удалось.",
                       "Perform");
}

void TCallEditorController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Датасет", "ПолеАлиаса", "ПоказыватьПоля", "ПолеРезультата", "КликнутоеПоле"});
  TStaticSet* data = DataSetParam(params);
  if (!data) return;
  const std::string resultField = params->Get_AsString("ПолеРезультата");
  if (resultField != params->Get_AsString("КликнутоеПоле")) return;
  const std::string alias = data->FieldByName(params->Get_AsString("ПолеАлиаса")).AsString();
  // Set before the dialog is looked up, so the click counts as handled even if no dialog is
  // registered or the user cancels.
  params->Set_Value("ОбработчикСработал", !alias.empty());
  if (alias.empty()) return;
  auto dialog = FindController("Платформа.Интерфейсы.ДеревоПолей.КонтроллерПоказаДереваАтрибутов");
  if (!dialog) return;
  auto asked = MakeCom<TParamValues>();
  asked->Set_Value("АлиасСлоя", alias);
  asked->Set_Value("ИмяИнтерфейса", std::string("Платформа.Интерфейсы.ДеревоПолей.Интерфейс"));
  asked->Set_Value("ПоказыватьПоля", params->Get_AsBoolean("ПоказыватьПоля"));
  asked->Set_Value("МаксУровень", int32_t{10});
  dialog->Execute(asked.Get());
  if (!asked->HasValue("Выполнено") || !asked->Get_AsBoolean("Выполнено")) return;
  // The field is found before Edit, so a missing one raises its error without leaving the dataset
  // in edit state. The change is not posted here.
  TField& target = data->FieldByName(resultField);
  data->Edit();
  target.SetAsString(asked->Get_AsString("Результат"));
}

}  // namespace mv
