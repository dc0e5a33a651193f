#pragma once
// The grid side of a layer: the columns its grid shows, built from the layer description and
// the user's settings, and the answers a grid asks of the layer while it shows it (cell colours,
// navigator buttons). No widget is involved: the columns are descriptions (uGridColumnItf.h)
// that the user interface turns into its own grid.
//
// Threads: the layer's thread. Errors: EBaseException with the messages below.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/belmaro/uTextWrap.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLayerPainterItf.h"

namespace mv {

class TLayerCustomizer;
struct ILayer;

// Colours are Windows colour values (blue, green, red from high byte to low).
namespace GridColor {
inline constexpr int32_t Red = 255;
inline constexpr int32_t Maroon = 128;
inline constexpr int32_t Blue = 16711680;
inline constexpr int32_t Grey = 8421504;
inline constexpr int32_t White = 16777215;
inline constexpr int32_t Teal = 8421376;
// The system colour of button faces (a read-only cell's background).
inline constexpr int32_t ButtonFace = static_cast<int32_t>(0x8000000F);
}  // namespace GridColor

// Navigator actions a grid asks about, and the bits of the navigator's disabled-buttons mask
// that follow the answers of the first three.
namespace GridAction {
inline constexpr int Insert = 0;
inline constexpr int Delete = 1;
inline constexpr int Edit = 2;
inline constexpr int Append = 3;
}  // namespace GridAction

// The title level of a field position: the position as nine digits, by the place of its last
// non-zero digit: none or places 1-2 give 0, 3-4 give 1, 5-6 give 2, 7-8 give 3, 9 gives 4.
int32_t TitleLevelOfPosition(int32_t position);

class TLayerGrid {
 public:
  TLayerGrid(TLayerCustomizer& customizer, ILayer* layer) : customizer_(customizer), layer_(layer) {}

  // Replaces the columns with those of the layer: every described field (the hidden ones too
  // when the switch "ShowHiddenColumns" of the initialisation file is on, titled grey), then the
  // system columns the file's display switches ask for. Fires "ДоНастройкиГрида" and "ПослеНастройкиГрида" around the work.
  // Raises "TLayerCustomizer.CustomizeGrid: нужен TCoolGrid" when `grid` holds no columns and
  // "TLayerCustomizer.CustomizeData: описание слоя не определено" without a description.
  void CustomizeGrid(IUnknown* grid);
  // The cell of the column in the dataset's current record: a cell that may not be edited has
  // the button-face background; the column's state field decides the font; a negative
  // calculated number is red; last, the properties the layer's painter holds for the cell (its
  // record's "ID" and the column's field) win where they are set.
  void GetCellColors(const TGridColumn& column, TStaticSet& dataset, TCellColors& colors);
  // Whether the grid's navigator may do the action (GridAction) now; with a mask, its bits of
  // the first three actions (0x10, 0x20, 0x40) follow the answer. A refused insert, append or
  // delete tells the user why, when the lock hints know.
  bool CanNavigatorAction(int action, TStaticSet* dataset, const TGridColumn* selected, uint32_t* disabledButtons);
  // The hint of the column's cell in the dataset's current record: the cell's text, a date or an
  // amount of money (type 4) in words, the name of a classifier code (types 6 and 22), the
  // formula of a calculated field in the fields' captions, the layer's own hint of the cell
  // ("ПодсказкаПоЯчейке") when its handlers give one; the cell's text on any failure. Lines are
  // wrapped at 100 characters.
  std::string StdGridHint(const TGridColumn& column, TStaticSet& dataset);
  // The drop-down list of a handbook column while the user types into its cell: on first use
  // the handbook records the field's handler offers (its display fields joined by " - "); then
  // what to look for: the editor's text, as a mask for classifier codes (types 6 and 22).
  // Leaves the list unloaded for a field without a layer handbook.
  void ColumnEditChange(const std::string& fieldName, TEditDropDown& list);
  // The edit button of the column's cell: the handlers of "НажатиеКнопкиРедактирования" act
  // first and one that sets "ОбработчикСработал" stops it; else the linked handler of the
  // field (or, for a dependent field without a handler of its own, of its main field) lets the
  // user choose; a multi-numeric field (type 20) without one opens the numeric values dialog
  // (uMultiNumericFormItf.h) on the cell's text, and an OK writes the edited text back.
  // Answers whether something acted.
  bool EditButtonClick(const TGridColumn& column, TStaticSet& dataset, IUnknown* grid);
  // The full name (and the note) of the user whose login the author column shows.
  std::string AuthorGridHint(const TGridColumn& column, TStaticSet& dataset);
  // The formula with every name of a field of the layer replaced by the field's caption.
  std::string FormulaHint(const std::string& formula);
  // "БЛОКИРОВКА: " and what the layer's lock object says about the field, on a line of its own,
  // when the user's setting "ПодсказкиБлокировок" is on and the lock object has something to say.
  void AppendLockHint(const std::string& fieldName, std::string& hint);
  // Why the layer's lock object closes the field of the current record: "БЛОКИРОВКА: " and what
  // it says about the field (whatever the hint setting); empty when the field is not closed by it.
  std::string LockRefusal(const std::string& fieldName);

 private:
  // The layer's lock object (its "МожноРедактироватьПоле" delegate); nil without one.
  ComPtr<ICanModifyFieldDelegate> LockObject();
  void AddDescribedColumns(IGridColumns& columns, bool showHidden);
  void AddSystemColumns(IGridColumns& columns, bool showHidden);
  bool CanEditCell(const TGridColumn& column, TStaticSet& dataset);
  // The columns of the fields a linked handler fills: handbook columns get the edit button, the
  // drop-down while typing (or "Очистить" when read-only) and the state field of the main field.
  void SetUpLinkedColumns(IGridColumns& columns);
  void LoadHandbookList(const std::string& fieldName, TEditDropDown& list, int32_t& fieldType);
  // The text of the handbook record the field's value points to (through its own handler, or
  // the handler that recomputes its main field from it); nothing without a layer handbook.
  std::optional<std::string> HandbookHint(const std::string& fieldName);
  void ExplainRefusal(int action);
  bool IsMultiNumeric(const std::string& fieldName);
  bool EditMultiNumeric(const std::string& fieldName, TStaticSet& dataset);

  std::string BuildHint(const TGridColumn& column, TStaticSet& dataset, TField& field);
  // The "Name" of the code in the classifier the project's handbook collection keeps under that
  // name; empty for a code the classifier lacks. Raises "TLayerCustomizer.StdGridHint: не могу получить интерфейс IHandBookCollection"
  // for a project without the collection and "Нет справочника <name>" when it lacks the classifier.
  std::string ClassifierName(const std::string& classifier, int64_t code);
  // The cell's properties in the layer's painter override the colours and font found so far.
  void ApplyPaintedCell(const TGridColumn& column, TStaticSet& dataset, TCellColors& colors);

  TLayerCustomizer& customizer_;
  ILayer* layer_;
  // Taken when the first cell is painted and the layer has a painter; the props object is kept.
  ComPtr<ILayerPainter> painter_;
  ComPtr<ILayerPainterInternal> paintCells_;
  ComPtr<ILayerPaintProps> paintProps_;
};

}  // namespace mv
