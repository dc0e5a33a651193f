/*
 * Collects the field tasks of a layer by walking from the component extensions to their handler
 * connections and on to each connection's parameters. Connections that run another controller are
 * passed over. Nothing is judged here: disabled tasks and tasks without a field name or columns
 * are returned as well, and the caller decides what to do with them.
 */
#include "devtools/designer/uFieldTasks.h"

#include <limits>

#include "engine/components/uBlockDescriptorsDefItf.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uVariant.h"

namespace mv {

namespace {

template <class I>
std::vector<ComPtr<I>> ItemsOf(IList* list) {
  std::vector<ComPtr<I>> items;
  if (!list) return items;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto item = QueryAs<I>(list->Get(i))) items.push_back(std::move(item));
  return items;
}

// Keeps `target` unless the parameter's text is a whole number that fits.
void ReadNumber(ICallerParamMappingDef& mapping, int& target) {
  // The text is read into 64 bits and checked before narrowing, so "3000000000" leaves the default
  // in place instead of wrapping into another number.
  int64_t value = 0;
  if (TryStrToInt(mapping.Get_SourceString(), value) && value >= std::numeric_limits<int>::min() &&
      value <= std::numeric_limits<int>::max())
    target = static_cast<int>(value);
}

// Keeps `target` unless the parameter's text reads as a flag: "true", "false" or a number.
void ReadFlag(ICallerParamMappingDef& mapping, bool& target) {
  const std::string text = Trim(mapping.Get_SourceString());
  double number = 0;
  // The words are tried before the number; "0" gives false, "1" gives true, and an empty or other
  // text changes nothing.
  if (SameText(text, "true")) target = true;
  else if (SameText(text, "false")) target = false;
  else if (TryParseNumber(text, number)) target = number != 0;
}

// Starts from the defaults of TFieldTask and lets each known parameter replace one. Parameter
// names match in any letter case, and if one occurs twice the later one counts.
TFieldTask TaskOf(IControllerConnectionDef& connection, const Variant& descriptorID) {
  TFieldTask task;
  task.descriptorID = descriptorID;
  task.disabled = connection.Get_Disabled();
  for (auto& mapping : ItemsOf<ICallerParamMappingDef>(connection.Get_ParamMappings().Get())) {
    const std::string parameter = mapping->Get_ParamName();
    // The field name is copied as text, but for the columns the parameter object itself is kept,
    // so the caller can still reach it and reads its text when needed.
    if (SameText(parameter, "Имя")) task.field = Trim(mapping->Get_SourceString());
    else if (SameText(parameter, "ИмяПоляБД")) task.columns = mapping;
    else if (SameText(parameter, "РольПоля")) ReadNumber(*mapping, task.role);
    else if (SameText(parameter, "ТипПоля")) ReadNumber(*mapping, task.type);
    else if (SameText(parameter, "РазмерПоля")) ReadNumber(*mapping, task.size);
    else if (SameText(parameter, "Вставить")) ReadFlag(*mapping, task.insert);
  }
  return task;
}

}  // namespace

std::vector<TFieldTask> ReadFieldTasks(ILayersManager& manager, const std::string& alias) {
  std::vector<TFieldTask> tasks;
  // Tested before the list is requested, so a database without this layer simply has no tasks.
  if (!manager.LayerExists(kComponentExtensionsLayer)) return tasks;
  ComPtr<ILayersEntityManager> entities = manager.GetSystemEntityManager();
  for (auto& extension : ItemsOf<IComponentExtension>(entities->GetEntityList(kComponentExtensionsLayer).Get())) {
    if (!SameText(extension->Get_ComponentName(), alias)) continue;
    auto extensionRow = QueryAs<IEntity>(extension);
    // An extension that does not offer IEntity still yields its tasks, with a null descriptor ID.
    const Variant descriptorID = extensionRow ? extensionRow->Get_AttributeValue("ИДЗаголовка") : Variant::Null();
    for (auto& connection : ItemsOf<IControllerConnectionDef>(extension->Get_ExtensionConnections().Get()))
      if (SameText(connection->Get_ControllerName(), kSetFieldDescriptionController))
        tasks.push_back(TaskOf(*connection, descriptorID));
  }
  return tasks;
}

}  // namespace mv
