#pragma once
// TTruncTableOperationFormView: the view of the operations list (uTruncTableOperationForm.h),
// whose control is the form.
//
// Properties: "СписокОпераций" reads the operations layer (as an interface; the English
// "OpersList" reads the base's property) and, like "OpersList", sets it (the value taken as a
// layer); "СписокВидимыхПолей" = "FldVisibleList" sets the visible-fields list from comma text
// (reads go to the base). EnumProps adds ("СписокОпераций", 5, the layer).
//
// Events, in this order (kOperationListEvents), each a plain delegate the view fires itself with
// "СписокОпераций" = the layer: "ПоказатьОперации", "СкрытьОперации" (never fired here),
// "ДвойнойКлик", "УдалитьОперации" (never fired here), "ПересчитатьОперацию". The view makes
// these the form's handlers:
//   show / hide (the 4th and 5th buttons): first every record gets "Показать_Скрыть" 1 (show) or
//     0 (hide), the other way round when the grid has marked records, each change firing
//     "ПоказатьОперации"; then each marked record gets 1 (show) or 0 (hide), each change firing
//     "ДвойнойКлик". So with marks exactly the marked operations are shown (hidden), without
//     them all are. A flag already holding the value is written again and fires nothing. The
//     cursor comes back; the layer's controls and notifications are off meanwhile.
//   a double click on the grid: the current record's flag becomes 1 minus itself and
//     "ДвойнойКлик" fires; nothing on an empty list;
//   delete (3rd button): deletes the current record, fires nothing;
//   recalculate (6th button): fires "ПересчитатьОперацию".
// A failure of a handler or a listener ends that action: it is shown through the grid
// (TCoolGrid::ReportEditError), never passed into the event loop. The view takes its handlers
// back from the form when it goes.
// Threads: the GUI thread.

#include <array>
#include <functional>
#include <string_view>

#include "platform/controls/uControlView.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"

namespace mv {

inline constexpr std::array<std::string_view, 5> kOperationListEvents = {
    "ПоказатьОперации", "СкрытьОперации", "ДвойнойКлик", "УдалитьОперации", "ПересчитатьОперацию"};

class TTruncTableOperationFormView : public ComImplements<TControlView> {
 public:
  TTruncTableOperationFormView(TControl* control, bool owns);
  ~TTruncTableOperationFormView() override;

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  void ShowOperations(bool show);
  void ToggleCurrent();
  void DeleteCurrent();
  void Recalculate();

 private:
  TTruncTableOperationForm& Form() const { return ControlAs<TTruncTableOperationForm>("TTruncTableOperationForm"); }
  // Runs an action of the user; a failure is shown, not passed on.
  void Guarded(const std::function<void()>& action);
  void Fire(std::string_view eventName);
  // Writes the flag of the set's current record; fires `eventName` when it changed.
  void SetFlag(TStaticSet& set, int value, std::string_view eventName);
};

}  // namespace mv
