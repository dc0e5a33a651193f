#pragma once
// The click of a state button: performs one workflow action on the documents selected in a
// document grid (TJumpButtonClickController, one per button).
//
// Before the action the documents' control marks ("ControlResult", "ControlMessage", also of
// their details of kind 2) are cleared and the layer's control rules run once per layer; the
// data's filter is off and the grid does not repaint for the whole click. When
// "Платформа.Версионность.ГрупповаяСменаСостояния_Ограничения" gives the layer ("АлиасСлоя") a
// limit ("ЧислоЗаписей") smaller than the number of selected documents, the user is asked
// (caption "Массовая обработка документов", Yes/No/Cancel):
//   Yes     the documents are performed in groups of the limit, each group committed before the
//           next one starts ("$System.НеСоздаватьБлокировки" = 1 for the whole run: no code here
//           reads it, it is there for handlers that metadata connects to the layer;
//           "$Control.DisableOnJump" = 1 after the first group); a failure is raised as
//           "Ошибка при массовом переводе документов. Обработано N документов из M" + CRLF +
//           its message: the groups committed before stay saved, the failing group stays pending
//   No      all documents at once, nothing committed
//   Cancel  nothing
// A layer with unsaved changes refuses group mode before asking ("В настройках задан лимит …").
// However the click ends, the two context variables are removed, the filter text and switch
// are put back, the update bracket is closed and the grid repaints.
//
// Threads: the UI thread. The question goes through the project's dialog service.

#include <functional>
#include <memory>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

inline constexpr const char* kGroupStateChangeLimitsLayer = "Платформа.Версионность.ГрупповаяСменаСостояния_Ограничения";
inline constexpr const char* kMassChangeCaption = "Массовая обработка документов";

// The grid the documents are chosen in, as a click needs it.
class IDocumentSelection {
 public:
  virtual ~IDocumentSelection() = default;
  // The number of documents the click acts on: the marked rows, or 1 (the current row) when
  // none is marked.
  virtual int32_t SelectedCount() = 0;
  // Calls `visit` with the layer's data positioned on each marked record in view order; on the
  // current record alone when none is marked.
  virtual void ForSelection(const std::function<void()>& visit) = 0;
  // Off: the grid stops repainting; on: it repaints at once.
  virtual void SetPainting(bool on) = 0;
};

class TJumpButtonClickController : public ComImplements<TBaseObject, IController> {
 public:
  TJumpButtonClickController(std::string actionName, std::shared_ptr<IDocumentSelection> grid, ComPtr<ILayer> layer,
                             ComPtr<IStateWorkflow> workflow);

  // The click; its parameters are not read.
  void Execute(IParamValues* params) override;

  // The documents of the selected records, in selection order (an open edit is posted first).
  ComPtr<IList> CollectSelectedDocuments();
  // Clears the control marks of the documents and runs the control rules of their layer
  // (skipped while "$Control.DisableOnJump" is set); answers the same list.
  ComPtr<IList> PrepareDocumentsForAction(IList* documents);

 private:
  int32_t GroupLimit();
  void Perform();
  void PerformAtOnce();
  void PerformInGroups(int32_t limit);

  std::string actionName_;
  std::shared_ptr<IDocumentSelection> grid_;
  ComPtr<ILayer> layer_;
  ComPtr<IStateWorkflow> workflow_;
};

}  // namespace mv
