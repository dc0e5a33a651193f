/*
 * Turns the text of a property setting into a value. TStdValueParser splits off the source and
 * passes the rest to one of two parsers: one asks the object factory for a named object, the other
 * follows a path from the context object. Text that is no reference comes back trimmed. A named
 * object is returned either as an integer handle or as an interface, depending on how the text is
 * written.
 */
#include "ui/framework/construction/uValueParsers.h"

#include "engine/components/uObjectPaths.h"
#include "engine/components/uPropValueParser.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

namespace {

// The order must match the list of source names in TStdValueParser::Parse, since the position
// found there is compared with these values.
enum ViewValueSource { vsFactory, vsView };

// A value that an object-typed property takes: the object's handle.
Variant HandleOfNamedObject(const std::string& name) {
  ComPtr<IUnknown> object;
  if (!ObjectFactory()->CreateObjectGetItf(name, IUnknown::IID, object) || !object)
    throw EClassNotSupported(name);
  auto* owner = dynamic_cast<HandleOwner*>(object.Get());
  // An object that owns no handle gives 0, not an error.
  return Variant(owner ? owner->ObjectHandle() : 0);
}

[[noreturn]] void RaiseParseError(const std::string& text, const std::string& reason, const std::string& sender) {
  throw EBaseException(sender, "Ошибка разбора строки: \"" + text + "\" [" + reason + "]", "Parse");
}

}  // namespace

Variant TStdValueParser::Parse(const std::string& text, IUnknown* context) {
  const std::optional<TValueReference> reference = SplitValueReference(text, ClassName());
  if (!reference) return Variant(Trim(text));
  switch (IndexOfString(reference->source, {"Фабрика", "Представление"})) {
    case vsFactory: return MakeCom<TObjFactoryParser>()->Parse(reference->path, context);
    case vsView: return MakeCom<TViewSourceStringParser>()->Parse(reference->path, context);
    default: RaiseUnknownValueSource(reference->source, text, ClassName());
  }
}

TObjFactoryParser::TObjFactoryParser() {
  RegisterKind("Представление", IView::IID);
  RegisterKind("Объект", IObject::IID);
}

void TObjFactoryParser::RegisterKind(const std::string& kind, const GUID& iid) {
  // Replaces the interface of a known kind in place, so the table holds one entry per kind and
  // KindInterface, which takes the first match, finds the newest.
  for (auto& [name, id] : kinds_)
    if (SameText(name, kind)) {
      id = iid;
      return;
    }
  kinds_.emplace_back(kind, iid);
}

GUID TObjFactoryParser::KindInterface(const std::string& kind) const {
  for (const auto& [name, id] : kinds_)
    if (SameText(name, kind)) return id;
  return IUnknown::IID;
}

Variant TObjFactoryParser::Parse(const std::string& text, IUnknown*) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return HandleOfNamedObject(text);
  // Searching from the end lets a name contain brackets: "Объект(a(b))" gives the name "a(b)". In
  // ")a(" the last ")" stands before the first "(", which counts as a missing bracket.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close < open) RaiseParseError(text, "отсутствует закрывающая скобка", ClassName());
  const std::string kind = text.substr(0, open);
  const std::string name = text.substr(open + 1, close - open - 1);
  // Tested before the kind table because this form yields a handle, while the kinds yield an
  // interface.
  if (SameText(kind, "КвендиОбъект")) return HandleOfNamedObject(name);
  ComPtr<IUnknown> object;
  if (!ObjectFactory()->CreateObjectGetItf(name, KindInterface(kind), object) || !object)
    RaiseParseError(text, "объект с именем \"" + name + "\" не зарегистрирован", ClassName());
  return Variant(object);
}

Variant TViewSourceStringParser::Parse(const std::string& text, IUnknown* context) {
  return GetValueByPath(Variant(ComPtr<IUnknown>(context)), text);
}

}  // namespace mv
