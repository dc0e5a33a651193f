#pragma once
// TaxLayerTasks: the task documents form, registered under CLSID_TaxLayerTasks. A hierarchical
// document form (uAxHierarchical.h) whose interface is declared under
// "Бюджет\Объекты\Интерфейсы\ПланированиеБюджета\Задачи" and whose caption lists the tasks set on
// layers (LayerTasks). Besides the hierarchical form:
//   - once initialised the form enables the host panel's parameters its list reads (the rejection
//     cause only for users with "Отклонение документов", the states only when the form works
//     with document states) and puts the layer parameter on the panel ("spLayer");
//   - the task list's statement finds "@Params" (the restriction of the host's panel,
//     tasks/uTaskListConditions.h), "@DetailParams" (the restriction of the panel's layer, empty
//     without one), "@CurrentUserID" and "@CurrentUserGroups" (the user's groups after -1);
//   - the second detail page "Наполнение" shows the data of the current task's layer in a layer
//     view; the layer gets the task's controllers (tasks/uLayerTasksControllers.h) and opens in
//     the task's context ("$Layer.TaskRef", "ЛицевойСчетЗадачи", "$Version.ВерсияДанных"). A task
//     whose layer cannot be made keeps the form usable: the page stays empty and LastLayerError
//     says "Не удалось создать слой <alias>";
//   - the task's version: when the engine knows the layer "Платформа.Версионность.ОписаниеВерсий",
//     the caption's LayerVersion column picks from the versions of the task's layer ("%d - %s",
//     number and name; the number is what the task keeps); LayerVersion and LayerVersionName
//     show only for a layer that uses versions, and LayerVersion is changed only through the list;
//   - the layer grid's pop-up menu offers "Блокировать колонку" and "Разблокировать колонку",
//     which fix and unfix the grid's selected column;
//   - the first detail page's bar ("ToolBar4": its navigator and "btnControl") runs control and
//     approval of the task's layer with the control layer the current detail row names
//     ("ControlRef"), showing the control form;
//   - saving writes the tasks and the task layer's data in one update bracket of the query
//     manager: when either fails nothing of both is written and both keep their changes;
//   - the user's grid settings: the form's save and delete commands also save (without a message)
//     and delete the user's settings of the layer view while it shows a task's layer;
//   - the script bridge answers, after the form's controls, "LayerData" (without regard to case)
//     with the dataset adapter of the task layer's data (nil while no task layer is open) and
//     "LayerGrid" with the control adapter of the layer grid; other names as the base form;
//   - rights: a new task's owner is the user; a task on a layer is posted only with right 6 on
//     the layer (or in administrator mode), else "У вас нет прав на создание задач по данному
//     слою"; a task is deleted by its owner with right 6, never once accepted; the layer data is
//     edited under right 7 and the task's state (tasks/uLayerTaskRules.h).
// The engine is reached through the process's object factory (its layers manager
// "TLayersManager" and layers by alias); the rights, the panel and the state control through the
// host project. GUI thread.

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "metaeditors/qt/uAxHierarchical.h"
#include "metaeditors/tasks/uLayerTaskRules.h"
#include "metaeditors/tasks/uLayerTasksControllers.h"
#include "platform/controls/uSpeedButton.h"

namespace mv {

class TfLayerView;

// The detail page that shows the task's layer.
inline constexpr int kTaskLayerPage = 1;

class TaxLayerTasks : public ComImplements<TaxHierarchical> {
 public:
  TaxLayerTasks();
  ~TaxLayerTasks() override;

  GUID GetAxInfo() override { return CLSID_TaxLayerTasks; }
  void InitializeItf(IUnknown* project) override;

  TfLayerView* LayerView() const { return layerView_; }
  // The open task layer; nil when the current task shows none.
  ILayer* TaskLayer() const { return taskLayer_.Get(); }
  // Why the current task's layer is not shown; "" when it is.
  const std::string& LastLayerError() const { return lastLayerError_; }
  // Drops the changes of the tasks and of the task layer.
  void CancelTasks();
  // The layer grid's pop-up items: fix and unfix the grid's selected column.
  QAction& miFixColumn() { return *miFixColumn_; }
  QAction& miUnfixColumn() { return *miUnfixColumn_; }
  // Control and approval of the task's layer, on the first detail page's bar.
  TSpeedButton& btnControl() { return *btnControl_; }
  // The versions layer the LayerVersion list is read from; nil when the engine has none.
  ILayer* VersionLayer() const { return versionLayer_.Get(); }

  // Overrides of the hierarchical form.
  std::string GetRegistryPath() override;
  bool ResolveSQLParameter(const std::string& name, std::string& value, int detailIndex) override;
  bool CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) override;
  bool CanDeleteRow(TStaticSet& set) override;
  void ApplySet(TStaticSet& set) override;
  void SaveGridSettings() override;
  void DeleteGridSettings() override;
  ComPtr<IDispatch> FindScriptComponent(const std::string& name) override;

 protected:
  void FormInitializeItf() override;
  void OpenCaption() override;
  void OpenDetail() override;
  void InitPKCaption(TStaticSet& set) override;
  void AfterViewsLoaded() override;

 private:
  // Enables the panel parameters the list reads and puts the layer parameter on the panel.
  void PreparePanel();
  void PrepareTaskListStatement();
  std::string DetailParams();
  void OpenTaskLayer();
  void CloseTaskLayer();
  ComPtr<ILayer> MakeTaskLayer(int32_t layerId);
  void ApplyLayerRights();
  // Offers the column items over every column of the layer grid (its columns are made anew with
  // each layer): in a column's own menu, or in the form's.
  void OfferColumnItems();
  void OpenVersionLayer();
  // The LayerVersion column's list for the current task's layer.
  void FillVersionPickList();
  // The name of version `number` of the layer `alias`; "" when there is none.
  std::string VersionName(const std::string& alias, const Variant& number);
  bool TaskUsesVersions();
  void FixSelectedColumn(bool fixed);
  void BuildControlButton();
  void btnControlClick();
  void BeforeTaskPost();
  bool HasLayerRight(int32_t rightKind, const Variant& layerRef);
  bool StateAllows(const std::string& name, int32_t level);
  int32_t CurrentUserID();
  std::string ClassifierMask(int32_t classifier);

  ComPtr<ILayersManager> layersManager_;
  tasks::TTaskLink task_;
  TfLayerView* layerView_ = nullptr;
  ComPtr<ILayer> taskLayer_;
  std::string lastAlias_;
  Variant savedRecordID_ = Variant::Null();
  std::string lastLayerError_;
  ComPtr<ILayer> versionLayer_;
  std::unique_ptr<QMenu> pmLayerGrid_;
  QAction* miFixColumn_ = nullptr;
  QAction* miUnfixColumn_ = nullptr;
  TSpeedButton* btnControl_ = nullptr;
};

}  // namespace mv
