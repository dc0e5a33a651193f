#pragma once
// TfrmLayersLinkEditor, "Редактор ссылок": the links of a layer's field descriptions in two grids,
// the links ("Ссылки") and the fields of the current link ("Поля в связи"), over the headless
// links editor (devtools/designer/uLinkEditorModel.h), which owns the grids' sets and their
// rules. The type columns choose from their pick lists; the alias column offers every layer
// alias, the field columns the fields of the linked and of the current layer. Ctrl+Alt+K in the
// fields grid adds the linked layer's key fields. OK writes the links into the layer's data (not
// committed: that is the caller's) and closes; a refused write is shown and the window stays
// open. Cancel writes nothing. GUI thread.

#include <QDialog>
#include <functional>
#include <memory>

#include "devtools/designer/uLinkEditorModel.h"

namespace mv {

class TCoolGrid;
class TDataSource;

namespace devtools {

class TfrmLayersLinkEditor : public QDialog {
 public:
  TfrmLayersLinkEditor(ComPtr<ILayersManager> manager, ComPtr<IDialogService> dialogs, QWidget* parent = nullptr);
  ~TfrmLayersLinkEditor() override;

  // Loads the links of `layer` and shows the window modally; answers the modal result.
  int Execute(ILayer& layer);

  void btOKClick();
  void btCancelClick() { reject(); }

  TLinkEditorModel& Model() { return model_; }
  TCoolGrid& cgLinks() { return *cgLinks_; }
  TCoolGrid& cgFields() { return *cgFields_; }

  // Shows the window modally and answers its result; replaceable where no one can answer.
  std::function<int(QDialog&)> runModal = [](QDialog& dialog) { return dialog.exec(); };

 private:
  void BuildLinkColumns();
  void BuildFieldColumns();
  void FillPickLists();

  TLinkEditorModel model_;
  std::unique_ptr<TDataSource> dsLinks_, dsFields_;
  TCoolGrid* cgLinks_;
  TCoolGrid* cgFields_;
  int linksListener_ = 0, fieldsListener_ = 0;
};

}  // namespace devtools
}  // namespace mv
