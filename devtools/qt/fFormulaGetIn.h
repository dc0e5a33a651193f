#pragma once
// TfFormulaGetIn, "Получить данные из слоя": the GetFrom builder's window over the field rows of
// the layer being designed (uGetFromFieldSet.h). The grid "Куда закачивать данные" lists the
// destination fields with their source fields or expressions, the insert box and the aggregate;
// the grid "Как сопоставить слои" lists the key pairs. The source layer is chosen in the layer
// handbook of the metadata editor library, through the host's modal forms; the single-line box
// shows the priority box ("Приоритет"); "Сохранить" writes the formulas, "Отмена" leaves them.
// A refused write is shown in an error box and the window opens again. GUI thread.
//
// Not built here: pick lists and automatic filling from the source layer's field descriptions,
// and adding missing destination fields (they need the source layer's description through the
// host's layers manager).

#include <QDialog>
#include <functional>
#include <string>

#include "devtools/formulas/uGetFromFieldSet.h"
#include "platform/com/uUnknown.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace mv::devtools {

// What a choice of a layer outside the layer handbook's layers is told.
inline constexpr const char* kLayerNotFromDetail = "Слой необходимо выбрать из детализации типа слоля";

class TfFormulaGetIn : public QDialog {
 public:
  explicit TfFormulaGetIn(QWidget* parent = nullptr);

  // Edits the formula of the current row of `fields` (and of the other fields of its mapping)
  // in place. `host` answers IModalFormX for the choice of the source layer.
  void Execute(IUnknown* host, TStaticSet& fields, const TGetFromColumns& columns);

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

  QTableWidget& DestFields() { return *destFields_; }
  QTableWidget& Keys() { return *keys_; }
  QLineEdit& SourceLayer() { return *sourceLayer_; }
  QLineEdit& Filter() { return *filter_; }
  QLineEdit& Priority() { return *priority_; }
  QLabel& PriorityLabel() { return *priorityLabel_; }
  QCheckBox& SingleLine() { return *singleLine_; }

  // Shows the window modally and answers its result; replaceable where no one can answer.
  std::function<int(QDialog&)> runModal = [](QDialog& dialog) { return dialog.exec(); };
  // Shows a refused write; replaceable likewise.
  std::function<void(const std::string&)> showError;

 private:
  IUnknown* host_ = nullptr;
  QLineEdit* sourceLayer_;
  QTableWidget* destFields_;
  QTableWidget* keys_;
  QCheckBox* singleLine_;
  QLineEdit* filter_;
  QLineEdit* priority_;
  QLabel* priorityLabel_;
};

}  // namespace mv::devtools
