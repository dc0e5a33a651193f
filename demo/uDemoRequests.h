#pragma once
// The codes handbook changed through requests, as the workplace does it: a request header opens
// the codes in request mode as its detail "Редактор" (the handbook's before-open step prepares
// it), where edits become the request's change rows; the administrator's acceptance
// ("НСИ.Заявки.Администратор.ПринятьЗаявки") writes the accepted changes into the handbook.
//
// Threads: the host thread. Errors: those of the layers and controllers (EBaseException), and
// "Заявка № <n> не найдена" for a request number the headers do not hold.

#include <cstdint>
#include <ostream>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

// The demo's open request on the codes (db/demo.sql) and the handbook it changes.
inline constexpr int32_t kDemoRequestNumber = 1;
inline constexpr const char* kRequestCodesAlias = "Справочник.КБК";

// The editable request headers positioned on request `number`; their detail "Редактор" is the
// codes handbook in request mode.
ComPtr<ILayer> OpenRequestHeader(ILayersManager& manager, int32_t number);

// Accepts every change of request `number`: each is decided accepted, the acceptance writes them
// into the codes handbook in one save, and the request is dated and saved. Answers the number of
// changes accepted.
int AcceptRequest(ILayersManager& manager, int32_t number);

// The printed run's round: a fresh request renames one code through the codes layer in request
// mode and is accepted, a fresh opening of the handbook shows the new name; a second request
// renames it back the same way, so every run starts from the same codes. The accepted requests
// stay, dated, as the requests' history.
void PrintRequestRound(ILayersManager& manager, std::ostream& out);

}  // namespace mv
