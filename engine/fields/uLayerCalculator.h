#pragma once
// TLayerCalculator: totals the money fields of a layer (field type 4, not hidden), over all its
// records or over chosen ones, into one record, and shows it in a layer view where the money
// fields stand in the hierarchy of their field positions (ParentPosition), the parents showing
// the totals of their children.
//
// Threads: the host's. Errors: "TLayerCalculator.ProcessLayer: в Layer.Data требуется TStaticSet"
// for a layer without data; the view's own failures; a missing view raises EClassNotSupported.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The window that shows a calculator's result (it comes with the screens): the object-factory
// class kLayerResultViewName answering ILayerResultView.
inline constexpr const char* kLayerResultViewName = "TfLayerView";
struct ILayerResultView : virtual IUnknown {
  MV_INTERFACE("{4A7C2D91-B3E8-4F65-8A1D-0E9C5B7F3264}", IUnknown);
  // Shows the layer modally in a window with the caption, in the single-record view when asked;
  // the window's modal result.
  virtual int32_t ShowModal(const std::string& caption, ILayer* layer, bool singleRecord) = 0;
};

// The parent of a field position in a tree of at most five levels: p rounded down to a multiple
// of 10, 1000, 100000 or 10000000, the first that changes it; -1 when none does.
int32_t ParentPosition(int32_t position);

class TLayerCalculator {
 public:
  explicit TLayerCalculator(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}

  // Totals into the result: all records for an empty list, else those whose ID is in the
  // comma list ("5,12").
  void CalcSumLayer(const std::string& idList);
  // Shows the result in a clone of the layer; -1 after the message "Нет данных" when there is
  // nothing to show.
  int32_t ShowModal(const std::string& caption);
  TStaticSet& Result() { return result_; }

  // Prepares a layer to show a result: money fields and their ancestors become totals (role 3,
  // ancestors made visible), other fields hidden; the layer's rows become the result's.
  static void ProcessLayer(ILayer& layer, TStaticSet& result);

 private:
  ComPtr<ILayer> layer_;
  TStaticSet result_;
};

}  // namespace mv
