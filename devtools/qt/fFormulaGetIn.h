#pragma once
// TfFormulaGetIn, "Получить данные из слоя": the GetFrom builder's window over the field rows of
// the layer being designed (uGetFromFieldSet.h). The grid "Куда закачивать данные" lists the
// destination fields with their source fields or expressions, the insert box and the aggregate;
// the grid "Как сопоставить слои" lists the key pairs. The source layer is chosen in the layer
// handbook of the metadata editor library, through the host's modal forms; the single-line box
// shows the priority box ("Приоритет"); "Сохранить" writes the formulas, "Отмена" leaves them.
// A refused write is shown in an error box and the window opens again. GUI thread.
//
// The source layer's field descriptions come from the engine's layers manager the caller gives:
// the source columns offer its fields, "Ключи из источника" and "Поля из источника" append its
// key and value fields, "Выбрать ключи..." and "Выбрать поля..." the fields the user marks in a
// list of them, a new source clears the source names it lacks, and "Сохранить" first adds
// to the layer being designed the destination fields still unnamed (asking once for a prefix of
// their names): the key rows' fields too. The current-layer columns offer the layer's own fields.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "devtools/formulas/uGetFromFieldSet.h"
#include "devtools/formulas/uGetFromSource.h"
#include "platform/com/uUnknown.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mv::devtools {

// What a choice of a layer outside the layer handbook's layers is told.
inline constexpr const char* kLayerNotFromDetail = "Слой необходимо выбрать из детализации типа слоля";

class TfFormulaGetIn : public QDialog {
 public:
  explicit TfFormulaGetIn(QWidget* parent = nullptr);

  // Edits the formula of the current row of `fields` (and of the other fields of its mapping)
  // in place. `host` answers IModalFormX for the choice of the source layer; `layers` gives the
  // source layer's field descriptions (without it only what needs them fails).
  void Execute(IUnknown* host, ILayersManager* layers, TStaticSet& fields, const TGetFromColumns& columns);

  // The grids and boxes from a mapping, and back.
  void LoadMapping(const TGetFromMapping& mapping);
  TGetFromMapping Mapping() const;

  // "...": chooses the source layer in the layer handbook. Raises EBaseException "Слой
  // необходимо выбрать из детализации типа слоля" when none was chosen.
  void ebSourceLayerEditButtonClick();
  // Shows or hides the priority box with the single-line box.
  void cbSingleLineClick();
  // Appends a row to a grid: its number, and "SUM" as the aggregate of a destination row.
  void AddDestRow();
  void AddKeyRow();
  // Append the source layer's key fields to the keys, its value fields to the destinations,
  // leaving out fields either grid names already; nothing while no source layer is chosen.
  void btnAutoKeysClick();
  void btnAutoDestClick();
  // Append the source fields the user marks in a list of the source layer's fields (system
  // fields too while Shift is held down); nothing while no source layer is chosen.
  void btnSelectKeysClick();
  void btnSelectDestClick();
  // What the pick lists of the current-layer and the source-layer columns offer.
  std::vector<std::string> CurrentPickList();
  std::vector<std::string> SourcePickList();

  QTableWidget& DestFields() { return *destFields_; }
  QTableWidget& Keys() { return *keys_; }
  QLineEdit& SourceLayer() { return *sourceLayer_; }
  QLineEdit& Filter() { return *filter_; }
  QLineEdit& Priority() { return *priority_; }
  QLabel& PriorityLabel() { return *priorityLabel_; }
  QCheckBox& SingleLine() { return *singleLine_; }
  QPushButton& AutoKeys() { return *autoKeys_; }
  QPushButton& AutoDest() { return *autoDest_; }
  QPushButton& SelectKeys() { return *selectKeys_; }
  QPushButton& SelectDest() { return *selectDest_; }

  // Shows the window modally and answers its result; replaceable where no one can answer.
  std::function<int(QDialog&)> runModal = [](QDialog& dialog) { return dialog.exec(); };
  // Shows a refused write; replaceable likewise.
  std::function<void(const std::string&)> showError;
  // Asks the prefix of the names of added fields; false when cancelled. Replaceable likewise.
  std::function<bool(std::string&)> askPrefix;

 private:
  // The chosen source layer's descriptions, read on first need.
  const TGetFromSource& Source();
  // The source column values of both grids.
  std::vector<std::string> TakenSources() const;
  void AppendKeySources(const std::vector<std::string>& names);
  void AppendDestSources(const std::vector<std::string>& names);
  std::vector<std::string> ChosenSourceFields();
  void WriteMapping(TStaticSet& fields, const TGetFromColumns& columns, const TGetFromLoaded& loaded);

  IUnknown* host_ = nullptr;
  ILayersManager* layers_ = nullptr;
  TStaticSet* fields_ = nullptr;
  TGetFromColumns columns_;
  std::string sourceName_;
  std::optional<TGetFromSource> source_;
  TGetFromPrefix prefix_;
  QLineEdit* sourceLayer_;
  QTableWidget* destFields_;
  QTableWidget* keys_;
  QCheckBox* singleLine_;
  QLineEdit* filter_;
  QLineEdit* priority_;
  QLabel* priorityLabel_;
  QPushButton* autoKeys_;
  QPushButton* autoDest_;
  QPushButton* selectKeys_;
  QPushButton* selectDest_;
};

}  // namespace mv::devtools
