#pragma once
// TGroupHelperEx: the grouping manager of one grid (IGroupingManager). It owns a TGroupHelper
// attached to the grid, keeps the grid's own sort and modify-status handlers, and puts itself in
// front of the set's before- and after-action hooks (the previous ones still run: for open,
// close, refresh, post, commit, cancel of updates and filter changes on every record, for the
// other actions only on records that are not group rows). It wraps every column
// (TColumnEventsWrapper) and collects what is typed or clicked in a group row; when that row is
// posted it fires "ИзменениеФиктивнойЗаписи" per edited column (in the order of the field names)
// and recomputes the group in place when a listener asked for it. A posted data record
// recomputes its top-level group in place. Posts made while the edits are applied do not, and
// leave the records they write as shown or hidden as they were.
//
// By default the event spreads the value over the group's records (TSetValueInFictiveRecord):
// a column without a total takes the value in every record, a sum column splits it, an empty text
// clears the field, a check click sets 1 or 0. SetColumnController puts a controller of its own
// in place of that for a field.
//
// Properties: "ПоляГруппировки" (also "GroupingColumns"): the grouping fields as comma text.
// Finalize removes the grouping, detaches the grid and gives grid and set their handlers back; the
// added fields and the node column stay. The grid must outlive the manager's Finalize.
// Threads: the GUI thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/orvanta/uEventedObject.h"
#include "ui/layer/grouping/uColumnEventsWrapper.h"
#include "ui/layer/grouping/uGroupTree.h"
#include "ui/layer/grouping/uGroupingManagerItf.h"

namespace mv {

inline constexpr const char* kFictiveRecordChangedEvent = "ИзменениеФиктивнойЗаписи";
inline constexpr const char* kRegroupResult = "ВыполнитьПерегруппировку";

class TGroupHelperEx : public ComImplements<TEventedObject, IGroupingManager> {
 public:
  explicit TGroupHelperEx(TCoolGrid& grid);
  ~TGroupHelperEx() override;

  std::string GetGroupingColumns() override;
  void SetGroupingColumns(const std::string& fields) override;
  void SetColumnController(const std::string& fieldName, ComPtr<IUnknown> controller) override;
  ComPtr<IController> GetColumnController(const std::string& fieldName) override;
  TGroupHelper& GetGroupHelper() override { return helper_; }
  TCoolGrid& GetGrid() override { return *grid_; }

  void Finalize() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  std::string GetClass() override { return "TGroupHelperEx"; }

  std::string MapPropName(const std::string& name) override;

 protected:
  const PropertyTable& Properties() const override;

 private:
  void FictiveTextChanged(TCoolGridColumn& column, const std::string& text);
  void FictiveCheckChanged(TCoolGridColumn& column, int state);
  ComPtr<IParamValues> EditEntry(TCoolGridColumn& column, bool& created);
  void BeforeOperation(TStaticSet& set, int action);
  void AfterOperation(TStaticSet& set, int action);
  void ApplyFictiveEdits(TStaticSet& set);
  static bool PassesToPrevious(TStaticSet& set, int action);

  TCoolGrid* grid_;
  TStaticSet* set_;
  TGroupHelper helper_;
  TStaticSet::ActionHandler previousBefore_, previousAfter_;
  std::vector<std::unique_ptr<TColumnEventsWrapper>> wrappers_;
  std::map<std::string, ComPtr<IParamValues>, TextLessNoCase> edits_;
  bool reentry_ = false;
  std::map<std::string, ComPtr<IController>, TextLessNoCase> columnControllers_;
  bool attached_ = false;
};

}  // namespace mv
