#pragma once
// The demo's host frame: the window a workplace shell puts its sections in. As the sections'
// project item it answers IProjectManager (platform/host/uHostItf.h) over its tool bar and the
// bars it is given (SetBars): the menu bar and the status line of the section's own screen, so
// that the window shows one of each. Merged menus become menus of that bar whose clicks go back
// to the section as action 20, tool buttons run their list's Click, panel arrays become panels at
// the right of the status line. Menus and panels merged before the bars are given are refused.
// The rest of the item protocol is the host project's. Closing the window asks OnCloseQuery
// first. The bar's menu «Сервис» gets the items that open the forms of the metadata editor library
// (AddMetadataEditorsMenu). GUI thread.

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "metaeditors/uAxFormItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uPanel.h"
#include "platform/host/uHostItf.h"

namespace mv {

class TDemoClassifiers;
class THostParamsCollection;
class TLayersMan;
class TspLayer;

// The object name of the merged status panels' widgets.
inline constexpr const char* kStatusPanelName = "ПанельСостояния";
inline constexpr const char* kServiceMenu = "Сервис";
inline constexpr const char* kLayerHandBookItem = "Справочник слоев";
inline constexpr const char* kEnumsItem = "Перечисления";
inline constexpr const char* kLayersEditorItem = "Редактор слоёв";
inline constexpr const char* kDocumentsItem = "Документы";
inline constexpr const char* kLayerTasksItem = "Задачи по слоям";
inline constexpr const char* kExpenseLayerViewItem = "Слой расходов таблицей";
// The layer the item kExpenseLayerViewItem shows (db/demo.sql).
inline constexpr int32_t kDemoExpenseLayerID = 2;
// The hierarchical interface the item kDocumentsItem opens (declared in the demo's registry).
inline constexpr const char* kDemoDocumentsInterface = "Демо.Расходы";

class TDemoHostFrame : public ComImplements<TBaseObject, IHostItem, IProjectManager> {
 public:
  explicit TDemoHostFrame(ComPtr<IUnknown> project);
  ~TDemoHostFrame() override;

  QWidget& Window() { return *window_; }
  // Where a section's window goes.
  QWidget& Client() { return *client_; }
  // Where merged menus and status panels go from now on; both outlive the merged items (the
  // section takes them away when it deactivates).
  void SetBars(QMenuBar& menus, TWinControl& status);
  // The bar given to SetBars.
  QMenuBar& MenuBar();
  QToolBar& ToolBar() { return *toolBar_; }
  // The merged status panels, in the order of their panel array.
  std::vector<TPanel*> StatusPanels() const;
  // Adds to the menu «Сервис» of the bar (made when the bar has none) the items
  // kLayerHandBookItem, kEnumsItem and kLayersEditorItem: each opens its form of the metadata editor library by class
  // ID through the host's server loader (the class registry the demo registered the library in),
  // initialised with the frame's project and shown in a window of its own, which the frame keeps.
  // The frame gives the project the host's modal-form service first (platform/host/qt/
  // uQtModalForms.h): the editor's selection dialogs and its GetFrom builder show the layer
  // handbook and the enumerations through it.
  // A form that does not open is reported in an error box of the project's dialog service.
  // The item kDocumentsItem opens the hierarchical document form of the interface the registry
  // declares (the expense lines with their quarters); the frame gives the project its handbook
  // collection first, which the form asks for, and over it the document forms' classifier
  // service (demo/uDemoClassifiers.h: the kinds of expense, "KVR"). The item kLayerTasksItem opens the task documents
  // form by class ID; kExpenseLayerViewItem the flat layer view by class ID over the expense
  // layer. Both find the frame's parameter panel through the project: the host's parameter
  // collection (its numbered parameters too) and the panel object "spLayer" bound to the
  // project beside the layers manager's automation object, with the expense layer chosen
  // ("$Layer").
  void AddMetadataEditorsMenu();
  // The forms opened from the menu, in the order opened.
  const std::vector<ComPtr<IAxForm>>& OpenedForms() const { return forms_; }
  // Asked before the window closes (its close button, close()): false keeps it open.
  std::function<bool()> OnCloseQuery;

  // IHostItem: the host project's.
  HRESULT Get_Project(ComPtr<IHostItem>& project) override;
  HRESULT Set_Project(IUnknown* project) override;
  HRESULT Get_Parent(ComPtr<IHostItem>& parent) override;
  HRESULT Set_Parent(IUnknown* parent) override;
  HRESULT CanAction(int32_t action, const Variant& parameter, bool& can) override;
  HRESULT ExecAction(int32_t action, const Variant& parameter, Variant& result) override;

  // IProjectManager
  HRESULT AddToolButtons(IUnknown* buttons) override;
  HRESULT RemoveToolButtons(IUnknown* buttons) override;
  HRESULT AddMenu(IHostItem* item, const Variant& menu, int32_t& menuID) override;
  HRESULT ReplaceMenu(IHostItem* item, const Variant& menu, int32_t menuID) override;
  HRESULT RemoveMenu(const Variant& menuID) override;
  HRESULT SetStatusBar(const Variant& panels) override;
  HRESULT ProjectAction(int32_t action, const Variant& parameter) override;

 private:
  void BuildMenus(IHostItem* item, const Variant& menu, std::vector<QAction*>& added);
  // Makes, initialises and shows a form, keeping it; failures go to an error box.
  // `ready` runs once the form is initialised (the host's primary action of a section).
  void OpenForm(const char* caption, const std::function<ComPtr<IAxForm>()>& make,
                const std::function<void(IAxForm&)>& ready = {});
  void PublishHandBooks();
  void PublishModalForms();
  void PublishLayerPanel();
  void DropMenus(int32_t menuID);

  ComPtr<IUnknown> project_;
  std::unique_ptr<QWidget> window_;
  QPointer<QMenuBar> menuBar_;
  QToolBar* toolBar_;
  QWidget* client_;
  QPointer<TWinControl> status_;
  std::vector<QPointer<TPanel>> panels_;
  std::map<int32_t, std::vector<QAction*>> menus_;
  std::map<IUnknown*, std::vector<QAction*>> buttons_;
  int32_t lastMenuID_ = 0;
  std::vector<ComPtr<IAxForm>> forms_;
  ComPtr<IUnknown> handBooks_;
  ComPtr<IUnknown> modalForms_;
  ComPtr<TDemoClassifiers> classifiers_;
  ComPtr<THostParamsCollection> params_;
  ComPtr<TLayersMan> layersMan_;
  ComPtr<TspLayer> layerPanel_;
};

}  // namespace mv
