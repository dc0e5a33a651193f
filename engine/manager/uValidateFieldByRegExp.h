#pragma once
// The regular-expression check of field values. A field's "RegExpress" is either a pattern or
// the character-list form "Символы[[a..z0..9]]" (optionally followed by a pattern after "]]");
// RegExpToPattern turns it into the pattern values must match. A value matches only when the
// whole value does (a match found inside a longer text is no match).
//
// TValidateFieldByRegExp is the controller the layer customizer connects to the layer event
// "ПроверкаЗначенияВПоле" of a layer that has such fields; it raises when the value does not
// match, which stops the value's acceptance.
//
// Threads: any; the controller has no state. Errors: EBaseException with the messages below; a
// pattern that does not compile or a match that exceeds the engine's limits raises as well.

#include <string>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The pattern of an expression: the expression itself, or for the character-list form the
// pattern after "]]", else "[" + the list with ".." as "-" + "]*".
std::string RegExpToPattern(const std::string& expression);

// Whether the whole of `text` (UTF-8) matches `pattern`. Raises EBaseException for a pattern
// that does not compile and for a match that exceeds the engine's step limits.
bool RegExpMatchesWhole(const std::string& pattern, const std::string& text);

// The message of an applied type's detail for the default context, for a failed check; empty
// when the type has none. The layers manager answers it (registered as "TLayersManager").
struct IAppliedTypeMessages : virtual IUnknown {
  MV_INTERFACE("{8E0A5C3B-6F1D-4B29-9C7E-2D4A1B3F5E68}", IUnknown);
  virtual std::string GetAppliedTypeErrorMessage(int32_t appliedTypeID) = 0;
};

class TValidateFieldByRegExp : public ComImplements<TBaseObject, IController> {
 public:
  // Parameters "Слой" (the layer) and "Поле" (the handle of the field being validated).
  void Execute(IParamValues* params) override;
};

}  // namespace mv
