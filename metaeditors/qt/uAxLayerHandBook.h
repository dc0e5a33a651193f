#pragma once
// TaxLayerHandBook: the read-only layer handbook, registered under CLSID_TaxLayerHandBook. The
// master "ssCaption" lists the layer types (LAYERTYPES) as a tree in the node column "Data" of
// "cgCaptions" (the classifier tree maker of ui/layer/grouping/uTreeMaker.h over the codes of the
// mask 99.99.99.99; it leaves the master's options as they are, as the form needs, so the library
// keeps no tree maker of its own); the detail "ssDetail" holds every layer (LAYERS). The bottom tab set
// "tsMain" switches between the page "Дерево", where the detail grid "cgDetail" shows the layers
// of the current type only, and the page "Линейно", where the flat grid "cgLinear" shows every
// layer, sorted by the column whose title was clicked (a second click turns the order round).
// Callers read the chosen record from "ssCaption" (a type) and "ssDetail" (a layer).
//
// No cell can be edited and no row inserted or deleted: the handbook only shows. GUI thread.

#include <memory>
#include <string>

#include "metaeditors/qt/uAxMasterDetail.h"

namespace mv {

class TTreeMaker;

class TaxLayerHandBook : public ComImplements<TaxMasterDetail> {
 public:
  TaxLayerHandBook();
  ~TaxLayerHandBook() override;

  GUID GetAxInfo() override { return CLSID_TaxLayerHandBook; }
  TCoolGrid& cgLinear() { return *cgLinear_; }
  // Shows the page "Дерево" (0) or "Линейно" (1), as a click on its tab does.
  void ShowTab(int tab);
  // Leaves in "ssDetail" the layers whose LAYERTYPE reads as `typeCode` (compared as text, so
  // any text is safe and one naming no type lists nothing).
  void ShowLayersOfType(const std::string& typeCode);

  // Overrides of the base (uAxMasterDetail.h).
  bool CanModifyColumn(TCoolGrid&, TCoolGridColumn&) override { return false; }
  bool CanInsertRow(TStaticSet&) override { return false; }
  bool CanDeleteRow(TStaticSet&) override { return false; }
  int CountDetail() override { return detailCount_; }
  // 0 while the flat page is shown, else the base's answer.
  int ActiveDetailNumber() override;
  // Refuses an index below -1, or not below the detail count except 0 with a count of 0.
  void GetDetailGrid(int index, TCoolGrid*& grid, TStaticSet*& set) override;
  // Drops the tree's own rows, reads the types again, builds the tree on them, reads the layers
  // again and filters them for the current type.
  void OpenCaption() override;
  // "Дерево": the layers of the current type; "Линейно": every layer.
  void OpenDetail() override;
  void FormInitializeItf() override;
  // Reads the layers again, then the base's primary action.
  void FormDoPrimary() override;

 private:
  int detailCount_ = 1;
  TCoolGrid* cgLinear_ = nullptr;
  std::unique_ptr<TDataSource> dsLinear_;
  std::unique_ptr<TTreeMaker> treeMaker_;
};

}  // namespace mv
