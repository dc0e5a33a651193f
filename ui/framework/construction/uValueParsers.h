#pragma once
// The value texts of view property settings (styles, component settings, view defaults). A text
// is trimmed; an empty text is the empty string, a text that does not begin with ">" is itself.
// A reference is ">" source ":" rest, split as the component model splits its references
// (uPropValueParser.h: the same format errors), with the view side's two sources:
//
//   "Фабрика"        TObjFactoryParser over the rest:
//                      "<name>"                 the named object of the object factory, as its
//                                               object handle (an integer, uObjectHandles.h)
//                      "КвендиОбъект(<name>)"   the same (kind in any letter case)
//                      "<kind>(<name>)"         the named object as the kind's interface
//                                               ("Представление" IView, "Объект" IObject, any
//                                               other kind IUnknown); the name runs from the
//                                               first "(" to the last ")", text after it is
//                                               ignored
//   "Представление"  TViewSourceStringParser: the object path (uObjectPaths.h) read from the
//                    context object; Null where a step is missing
//
// Errors (EBaseException, method "Parse"): those of SplitValueReference;
//   "Неизвестный источник \"<source>\" в строке значения: <text>"
//   "Ошибка разбора строки: \"<rest>\" [отсутствует закрывающая скобка]"
//   "Ошибка разбора строки: \"<rest>\" [объект с именем \"<name>\" не зарегистрирован]"
// A plain name that the object factory does not know raises the factory's error.
// Parsing is linear in the text; nothing recurses on it. Threads: the GUI thread.

#include <string>
#include <utility>
#include <vector>

#include "platform/orvanta/uValueParserController.h"

namespace mv {

class TStdValueParser : public ComImplements<TAbstractValueParserController> {
 public:
  Variant Parse(const std::string& text, IUnknown* context) override;
};

class TObjFactoryParser : public ComImplements<TAbstractValueParserController> {
 public:
  TObjFactoryParser();
  // Parses the rest of a "Фабрика" reference (after the colon).
  Variant Parse(const std::string& text, IUnknown* context) override;
  // Adds or replaces a kind (any letter case).
  void RegisterKind(const std::string& kind, const GUID& iid);
  // IUnknown's ID for a kind the table does not hold.
  GUID KindInterface(const std::string& kind) const;

 private:
  std::vector<std::pair<std::string, GUID>> kinds_;
};

class TViewSourceStringParser : public ComImplements<TAbstractValueParserController> {
 public:
  // Parses the rest of a "Представление" reference (after the colon).
  Variant Parse(const std::string& text, IUnknown* context) override;
};

}  // namespace mv
