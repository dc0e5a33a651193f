#pragma once
// Components configured from their metadata definitions, and the values their settings hold.
//
// A property value in metadata is a text. After trimming, an empty text is the empty string,
// a text that begins with ">" refers to another object, anything else is the text itself
// (never a number). A reference is ">" source ":" object path:
//   "Фабрика"      the path read from the process-wide object factory
//   "Контейнер"    the path read from the source object of the parse (the component's owner)
//   "Контроллер", "Настройки", "Реестр"
//                  the value the standard controller caller reads from that source for the path,
//                  given "Объект" = the source object and "ИмяОбъекта" = its internal name (an
//                  empty value when the source answers nothing)
// A path that leads nowhere gives Null. Malformed references raise EBaseException:
//   "Неверный формат строки значения: <text>"               no ":" after the source
//   "Не указано имя объекта в строке значения: <text>"      nothing after ":"
//   "Неизвестный источник \"<source>\" в строке значения: <text>"
//
// SetupComponentFromDef runs the four steps of a component's set-up: property values, event
// delegates, handler connections, aspects.
// Threads: the host thread.

#include <optional>
#include <string>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/orvanta/uValueParserController.h"

namespace mv {

inline constexpr const char* kConnectAspectsControllerName = "Платформа.Компоненты.Соединения.ПодключитьАспекты";

// The parts of a reference text: ">" source ":" path.
struct TValueReference {
  std::string source;
  std::string path;
};

// The reference a value text holds, or nothing for a plain text (callers take the trimmed text).
// Raises the two format errors above (sender `sender`, method "Parse"); which sources exist is
// the caller's.
std::optional<TValueReference> SplitValueReference(const std::string& text, const std::string& sender);
// Raises the unknown-source error above.
[[noreturn]] void RaiseUnknownValueSource(const std::string& source, const std::string& text,
                                          const std::string& sender);

class TPropValueParser : public ComImplements<TAbstractValueParserController> {
 public:
  Variant Parse(const std::string& text, IUnknown* source) override;
};

// Writes each definition's parsed value (IPropertyValueDef items, in list order; references of
// "Контейнер" read from `context`) at its property name, a path, into the target object.
void ApplyPropertyValues(const Variant& target, IList* propertyValues, IUnknown* context);

// Adds the definition's delegates (entities with "ИмяДелегата" and "ИмяТочкиПодключения", the
// fourth collection of IEventedObjectDef) to the object's events; an object that is not evented
// is left alone.
void ConnectDelegates(IUnknown* object, IEventedObjectDef* definition);

// Attaches the definition's aspects to the object through "Платформа.Компоненты.Соединения.
// ПодключитьАспекты" ("Аспекты", "Объект", "Владелец"); answers the connections the aspects made
// (a new list, empty without aspects). EControllerNotRegistered when aspects exist but the
// controller does not.
ComPtr<IList> ConnectComponentAspects(IEventedObjectDef* definition, IObject* owner, IObject* object);

// Sets the object up from its definition: property values (references of "Контейнер" resolve
// against the owner, which may be empty), delegates, handler connections (strict; callers read
// the owner), aspects. Answers the connections made. Failures of the first three steps pass
// through unchanged; when the aspects fail, the handler connections are disconnected and the
// failure is raised again as a plain EBaseException with its message.
ComPtr<IList> SetupComponentFromDef(IObject* owner, IObject* object, IEventedObjectDef* definition);

}  // namespace mv
