#pragma once
// Classifier parameters (value types 0, 6 and 22; 22 has text codes, the others integer codes)
// of the older panel: codes shown through the parameter's mask, typed codes read back, the check
// mark as the restriction code.
//
// Masks: for showing, a mask is relaxed (RelaxedClsMask): every "0" becomes "9" and, for a row's
// display, every "A" becomes "a", so unfilled positions are no error; a typed text is read with
// the mask unchanged.
//
//   TSetValueCLSController            "Модель", "Текст": a non-empty text has every blank made
//                                     "0" and becomes the value unformatted (UnFormatClsStr as a
//                                     text for type 22, UnFormatCLS as an integer otherwise); an
//                                     empty text sets the empty text. Fires as SetValue does.
//   TSetValueParamClsViewController   "Представление" (the row), "Модель", "Текст": each comma
//                                     item of the text formatted through the display mask
//                                     (FormatClsStr for type 22, FormatCLS of the item as an
//                                     integer otherwise, all levels) and the row's value := their
//                                     comma text.
//   TGetValueParamClsViewController   "Текст": every blank in it made "0", in the same collection.
//   TSetCheckStateCLSController       "Модель", "Состояние": 0 the empty restriction code, 1 "=",
//                                     4 "in"; any other state changes nothing.
//
// TEditButtonClickCLSController ("Модель", "ИмяСлоя", "ИмяПоля"; the two names come from the
// handler connection's passings): lets the user pick codes for the parameter in the handbook the
// layer's field is linked to. A new layer of the alias is made with its "ФильтрацияСправочника"
// events off; the handler is the one of the field's linked field (the one field whose "ID" is
// its "LinkedField"; the fields that share that linked field are its siblings), else the field's
// own; without a handler nothing happens.
//   A classifier handler asks its context's handbook collection to choose codes of its
//   classifier (SelectClsCodes: no filter, none marked); only a confirmed choice counts.
//   A handbook handler shows its record selection over the layer's data, one record when more
//   than one sibling shares the linked field, several otherwise; a record gives its value of the
//   field's "LinkedName" when the field has siblings, else of the handler's own link column.
// Two or more codes: the value := the comma text of the codes formatted through the relaxed mask
// (digits only, FormatCLS of the code as an integer, trailing empty levels left out) and the
// restriction code := "in"; one code: its formatted form with "between"; none: no change. Both
// are set with SetValue and SetConstraintType, which announce them.
//
// Instances are stateless. Threads: the GUI thread. Errors: the argument checks; a text that is
// no code under the mask raises the mask functions' error and leaves the value as it was. The
// edit button: "не могу получить менеждер слоев" (EIllegalArgumentException, method
// "TEditButtonClickCLSController") without a layers manager; "Нарушение ссылочной целосности."
// (EBaseException) when the linked field's "ID" does not give exactly one field; an alias the
// manager does not know fails in making the layer; a chosen code that is no integer fails before
// anything is set.

#include <string>

#include "params/older/uParamsConstraintProtocol.h"

namespace mv {

// The mask with every "0" made "9" and, when `lowerLetters`, every "A" made "a".
std::string RelaxedClsMask(const std::string& mask, bool lowerLetters);

class TEditButtonClickCLSController : public TEditButtonClickController {
 public:
  void Execute(IParamValues* params) override;

 protected:
  // Not reached: Execute needs the layer and field names of the call.
  void ButtonClick(IParamBase&) override {}
};

class TSetValueCLSController : public TSetValueController {
 protected:
  void SetParamValue(IParamBase& param, const std::string& text) override;
};

class TSetValueParamClsViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetValueParamClsViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetCheckStateCLSController : public TSetCheckStateController {
 protected:
  void SetParamCheckState(IParamBase& param, int32_t state) override;
};

}  // namespace mv
