#pragma once
// "НСИ.История.ПоказатьСправочник" (TNCIShowHandbookInPlace, one instance): lets the user tick
// open requests in the handbook form for the request list of a history view. "Объект" (the
// inspector row, by its handle) required; optional "Фильтр" (a filter of the request headers).
// The form "Выбор заявки" lists the requests not yet accepted with a tick column. Confirmed: the
// ticked requests' keys joined by ";" (none ticked: the current request's key), check state 4
// for several, else 1; cancelled: an empty text and check state 0. The text goes into
// "Значение" and the row's value, the state into the row's check state.
//
// A request key is the request's account and number separated by a comma; a request without an
// account has two apostrophes ('') for it.
//
// Threads: the GUI thread; the form is modal.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kRequestChoiceCaption = "Выбор заявки";

// The request key of the current request header.
std::string RequestKeyOf(TStaticSet& headers);

class TNCIShowHandbookInPlace : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
