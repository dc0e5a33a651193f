#pragma once
// The split-balancing grid of the screens: the balancing interface hands it the view in "Грид"
// (a TCoolGrid) once per initialisation, and it dresses the grid:
//   - rows: header and remainder rows in button face, fictive rows light green, given per cell
//     (a row colour would cover the remainder's); the grid's previous row handler still runs,
//     except for fictive rows;
//   - cells: a remainder's sums light green within 0.001 of zero, else light red; cells the split
//     layer does not let the user change in button face (after the grid's own cell colours);
//   - hints: the grid's previous hint (or the cell's text), with "Фиктивная запись" on fictive rows;
//   - a first, fixed node column "<grid>_AutoGroupDataNote" over "Поле_Состояниеfix", 45 wide,
//     counting its records in the footer ("Записей: %s"), that expands and collapses the groups.
// The look itself is decided headless (registers/uBalanceTable.h).
//
// Threads: the GUI thread.

#include <memory>

#include "platform/belmaro/uBelmaroItf.h"
#include "registers/uBalanceTable.h"

namespace mv {

class TCoolGrid;

// Dresses the grid (see above); a grid dressed before gains another node column and keeps
// calling the handlers it had, none of them itself.
void DressBalanceGrid(TCoolGrid& grid, std::shared_ptr<TBalanceGridPresentation> look);

// The screens' procedure of the slot "RegisterBalanceTableControllers": the engine's
// controllers, with the grid dressed through DressBalanceGrid.
void RegisterBalanceTableControllersWithGrid();

}  // namespace mv
