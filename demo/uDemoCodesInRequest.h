#pragma once
// The codes handbook inside the demo's request, in a window of its own: the codes as the request
// shows them over the stored ones (the request's changed, inserted and deleted codes coloured, a
// changed cell's old value in its hint). What is typed stays in the window until «Сохранить в
// заявку» (Ctrl+S) records it as the request's change rows and saves the request; the handbook
// table itself is not written. A refused save keeps the edits pending and says why in the
// window's status line, so saving again retries them.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: those of opening the request and its handbook (the window is not shown then).

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kCodesInRequestFormName = "fCodesInRequest";
inline constexpr const char* kCodesInRequestGridName = "cgCodesInRequest";
inline constexpr const char* kCodesInRequestSaveName = "buttonSaveToRequest";
inline constexpr const char* kCodesInRequestStatusName = "pnRequestStatus";

// Shows the window modally over the active one.
void ShowCodesInRequest(ILayersManager& manager);

}  // namespace mv
