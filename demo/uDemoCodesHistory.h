#pragma once
// «История кодов…»: the codes handbook as it was on a day. The window opens the codes in their
// history mode, rolled back over the changes accepted through requests after the day typed in
// «На дату» (дд.мм.гггг, a day before today); «Показать» (Enter in the date) shows that day. Rows
// of codes changed since are coloured by what the later change did (changed, added, deleted),
// and a changed cell tells its current value in its hint. The status line counts the rows each
// kind of change touched, or says why a date was refused. Nothing in the window can be saved.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: those of opening the handbook (the window is not shown then).

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kCodesHistoryFormName = "fCodesHistory";
inline constexpr const char* kCodesHistoryGridName = "cgCodesHistory";
inline constexpr const char* kCodesHistoryDateName = "edHistoryDate";
inline constexpr const char* kCodesHistoryShowName = "buttonShowHistory";
inline constexpr const char* kCodesHistoryStatusName = "pnHistoryStatus";

// Shows the window modally over the active one, on the day before today.
void ShowCodesHistory(ILayersManager& manager);

}  // namespace mv
