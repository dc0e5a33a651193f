#pragma once
// "System.MasterDlg" (caption "Мастера"): builds a complete wizard (uMasterDlg.h) from its rows
// (uMasterDlgDefs.h) whenever the object factory is asked for a wizard by its "Наименование".
//
// A build: the title, width, height and resizing ("ИзменятьРазмерОкна" 1) of the wizard row and
// the creation parameters into the wizard's bag; the wizard's handler rows connected to its
// events; for each step row, in the step list's order, a step with the row's name, number and
// help showing a new instance of its declared interface (owned by the step), and for each of
// its button rows a button view placed at the row's bounds, kept in the step's bag and
// connected to its handler rows; last the system buttons of every step. Handlers' callers read
// the wizard (through its link) as their container.
//
// Errors: "Описание мастера отсутвует" for an empty name or one no row has; "Шаг мастера
// \"<step>\" не связан с интерфейсом" for a step row that names no interface (it could never be
// shown); "Интерфейс с именем \"<name>\" не зарегистрирован" (method "LayoutUserItfStep") when
// nothing makes the step's interface; "Не удалось создать кнопку" and "Не удалось получить
// интерфейс ILayoutControl от Btn" (method "LayoutBtns"). Errors of the handler connections pass
// through. A failed build lets the half-built wizard go. Threads: the GUI thread.

#include "engine/components/uMetadataRowFactory.h"

namespace mv {

inline constexpr const char* kMasterDlgFactoryName = "System.MasterDlg";

class TMasterDlgFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TMasterDlgFactory();
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  // A registered child, else the factory itself.
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
  // A registered child, else the factory itself for a wizard's name; empty otherwise.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
};

}  // namespace mv
