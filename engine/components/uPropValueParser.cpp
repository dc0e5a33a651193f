/*
 * Configures an object from its metadata definition and turns the definition's value texts into
 * Variants. A text is split into source and path, and the source then decides whether the path is
 * walked from the factory, from the given object, or answered by the standard controller caller.
 * SetupComponentFromDef runs the rest in a fixed order, and the connections made by its last two
 * steps are gathered in one list for the caller.
 */
#include "engine/components/uPropValueParser.h"

#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
// The order must match the name list in TPropValueParser::Parse, because the found index is
// compared with these values: "Контейнер" at index 1 is rsContainer. A new source needs an entry
// at the same position in both, and a case.
enum ReferenceSource { rsFactory, rsContainer, rsController, rsSettings, rsRegistry };

// The value a standard caller reads from one of its own sources for the object.
Variant ReadThroughCaller(const std::string& sourceName, const std::string& path, IUnknown* source) {
  auto caller = MakeCom<TStdControllerCaller>(nullptr, "", nullptr);
  auto params = MakeCom<TParamValues>();
  ComPtr<IObject> object = ComPtr<IUnknown>(source).As<IObject>();
  params->Set_AsItf("Объект", ComPtr<IUnknown>(source));
  // A source that does not offer IObject is still passed on as "Объект", only with an empty name.
  params->Set_AsString("ИмяОбъекта", object ? object->GetInternalObjectName() : std::string());
  Variant value;
  if (!caller->GetValueFromSource(params.Get(), sourceName, path, value)) return Variant();
  return value;
}
}  // namespace

std::optional<TValueReference> SplitValueReference(const std::string& text, const std::string& sender) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] != '>') return std::nullopt;
  const std::string reference = trimmed.substr(1);
  // Only the first colon separates, so ">Контейнер:A:B" gives source "Контейнер" and path "A:B".
  // Nothing is trimmed after the ">" is removed, so a space beside it stays in the source name.
  const size_t colon = reference.find(':');
  if (colon == std::string::npos) throw EBaseException(sender, "Неверный формат строки значения: " + text, "Parse");
  TValueReference parts{reference.substr(0, colon), reference.substr(colon + 1)};
  if (parts.path.empty()) throw EBaseException(sender, "Не указано имя объекта в строке значения: " + text, "Parse");
  return parts;
}

void RaiseUnknownValueSource(const std::string& source, const std::string& text, const std::string& sender) {
  throw EBaseException(sender, "Неизвестный источник \"" + source + "\" в строке значения: " + text, "Parse");
}

Variant TPropValueParser::Parse(const std::string& text, IUnknown* source) {
  const std::optional<TValueReference> reference = SplitValueReference(text, ClassName());
  if (!reference) return Variant(Trim(text));
  const std::string& path = reference->path;
  switch (IndexOfString(reference->source, {"Фабрика", "Контейнер", "Контроллер", "Настройки", "Реестр"})) {
    case rsFactory: return GetValueByPath(Variant(ComPtr<IUnknown>(ObjectFactory())), path);
    case rsContainer: return GetValueByPath(Variant(ComPtr<IUnknown>(source)), path);
    // These three share one reader because the caller is given the source name itself and tells
    // them apart.
    case rsController:
    case rsSettings:
    case rsRegistry: return ReadThroughCaller(reference->source, path, source);
    default: RaiseUnknownValueSource(reference->source, text, ClassName());
  }
}

// Values are parsed and written one at a time, so when one raises, those before it in the list
// have already been written. Items that are not IPropertyValueDef are skipped.
void ApplyPropertyValues(const Variant& target, IList* propertyValues, IUnknown* context) {
  if (!propertyValues) return;
  auto parser = MakeCom<TPropValueParser>();
  for (int32_t i = 0; i < propertyValues->Size(); ++i) {
    auto definition = propertyValues->Get(i).As<IPropertyValueDef>();
    if (!definition) continue;
    SetValueByPath(target, definition->Get_PropertyName(), parser->Parse(definition->Get_Value(), context));
  }
}

void ConnectDelegates(IUnknown* object, IEventedObjectDef* definition) {
  auto evented = ComPtr<IUnknown>(object).As<IEventedObject>();
  ComPtr<IList> delegates = definition->GetChildDefinitions();
  if (!evented || !delegates || delegates->IsEmpty()) return;
  ComPtr<IConnectionPoints> points = evented->Get_ConnectionPoints();
  for (int32_t i = 0; i < delegates->Size(); ++i) {
    auto entity = delegates->Get(i).As<IEntity>();
    if (!entity) continue;
    points->AddDelegate(entity->Get_AttributeValue("ИмяТочкиПодключения").AsString(),
                        entity->Get_AttributeValue("ИмяДелегата").AsString());
  }
}

ComPtr<IList> ConnectComponentAspects(IEventedObjectDef* definition, IObject* owner, IObject* object) {
  auto connections = MakeCom<TArrayList>();
  ComPtr<IList> aspects = definition->GetAspectConnections();
  if (!aspects || aspects->IsEmpty()) return connections;
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Аспекты", aspects);
  params->Set_AsItf("Объект", ComPtr<IUnknown>(object));
  params->Set_AsItf("Владелец", ComPtr<IUnknown>(owner));
  // The parameters carry both input and output: the controller reads the three entries set above
  // and leaves its connections in "Подключения". If that entry holds no list, the result stays
  // empty.
  CreateController(kConnectAspectsControllerName)->Execute(params.Get());
  if (auto made = params->Get_AsItf("Подключения").As<IList>()) connections->AddAll(made.Get());
  return connections;
}

ComPtr<IList> SetupComponentFromDef(IObject* owner, IObject* object, IEventedObjectDef* definition) {
  ApplyPropertyValues(Variant(ComPtr<IUnknown>(object)), definition->GetPropertyValues().Get(), owner);
  ConnectDelegates(object, definition);
  // Made outside the try block, so a failure here keeps its own exception type; at that point
  // there is no list to undo.
  ComPtr<IList> connections = ConnectControllers(object, owner, definition->GetHandlerConnections().Get(), false);
  try {
    connections->AddAll(ConnectComponentAspects(definition, owner, object).Get());
  } catch (const std::exception& e) {
    // The caller never receives the list on this path, so the handler connections must be undone
    // here or nobody could release them. Property values and delegates already applied stay in
    // place.
    DisconnectControllers(connections.Get(), true);
    throw EBaseException("SetupComponentFromDef", e.what(), "SetupComponentFromDef");
  }
  return connections;
}

}  // namespace mv
