#pragma once
// The amendments table of the workplace, in a window of its own: the expense lines of the first
// plan year ("Планирование.ПлановыйГод" of the budget block's settings) prepared with the blocks of
// amendment 1's requests (per operation on the lines its amounts and their running result, per
// request its change), its operations' rows merged in. Above the lines a tool bar and the limits
// panel: «Остатки» shows or hides the general limits per plan year, «Обновить остатки» computes
// them again from the lines as typed. An amount typed into an operation's column recomputes the
// chain; «Сохранить» (Ctrl+S) stores the typed amounts as the operation's rows, a refused save
// keeping them pending and saying why in the window's status line. The tool bar's request and
// operation commands (uDemoAmendmentCommands.h) act on the focused column's request and operation
// and show the table again from what they stored. Closing the window with amounts not saved asks
// the table's own question ("  Внимание!") first. A generated column's title tells, when pointed
// at, who made its request or operation and when, and its notes.
//
// The lines stand under a lock schema (db/demo.sql): outside insertion mode only the operation
// columns a request still takes are typed into, and no line is added or deleted. «Режим вставки»
// switches insertion mode: while it is on, a line may be added (Insert) and its keys and amounts
// typed; saving checks that no key repeats and makes each new line a row of every operation it
// carries an amount in (a new line without amounts is refused with the table's message). No
// line is ever deleted here.
//
// Needs a QApplication and an engine started with the screens' registrations. Threads: the GUI
// thread. Errors: those of the controllers that prepare the table and its panel (the window is
// not shown then).

#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kAmendmentsTableFormName = "fAmendmentsTable";
inline constexpr const char* kAmendmentsTableGridName = "cgAmendmentsTable";
inline constexpr const char* kAmendmentsTableSaveName = "buttonSave";
inline constexpr const char* kAmendmentsTableStatusName = "pnStatus";
inline constexpr const char* kAmendmentsTableInsertionModeName = "buttonInsertionMode";
inline constexpr const char* kAmendmentsLimitsAlias = "Бюджет.ОбщиеОстатки";

// Shows the window modally over the active one.
void ShowAmendmentsTable(ILayersManager& manager);

}  // namespace mv
