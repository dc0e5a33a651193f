#pragma once
// «Сравнить заявки…»: the administrator's comparison of the open requests on the codes, with a
// personal account or without. Each changed code shows its stored record, a result row and, folded
// under it, every request's change (coloured, changed cells hinted with their old value, the
// request's account and number beside it); an insertion heads its own row. The administrator
// ticks in «Выбор» the changes to take (one of two competing renames, say); «Принять выбранное»
// (Ctrl+Enter) writes the ticked changes into the handbook in one save and closes the
// compared requests, dated today, saving them with the decisions ticked and the dates of the
// changes accepted. With fewer than two open requests the window says so and offers nothing to
// accept.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: those of opening the requests and the handbook (the window is not shown then).

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kRequestComparisonFormName = "fRequestComparison";
inline constexpr const char* kRequestComparisonGridName = "cgRequestComparison";
inline constexpr const char* kRequestComparisonAcceptName = "buttonAcceptSelected";
inline constexpr const char* kRequestComparisonStatusName = "pnComparisonStatus";

// Shows the window modally over the active one.
void ShowRequestComparison(ILayersManager& manager);

}  // namespace mv
