#pragma once
// Wizards declared in metadata: one row per wizard ("Платформа.Мастера.ОписаниеМастеров"), one
// per step ("….ОписаниеШаговМастера", keyed to its wizard by "ИДЗаголовка") and one per own
// button of a step ("….ОписаниеКнопок", keyed to its step). Handler connections of a wizard and
// of a button are the rows of "Платформа.Компоненты.ОписаниеПодключенийОбработчиков" whose
// "ИДЗаголовка" is the row's "ИД". Child lists are kept by the row and read again as
// uDefinitionRow.h says.
//
// Errors: a step's interface that stays unresolved while "ИДИнтерфейса" is required raises
// EUnresolvRef ("Get_UserItfStep"); writing it raises ENotImplemented ("Set_UserItfStep"). A
// list refuses, when it is made, a layer that lacks a column its rows read.
// Threads: the thread of the system entity manager.

#include <string>

#include "engine/manager/uEntityListItf.h"
#include "ui/framework/uUserInterfaceDefs.h"

namespace mv {

inline constexpr const char* kMasterDlgDefsLayer = "Платформа.Мастера.ОписаниеМастеров";
inline constexpr const char* kMasterDlgStepDefsLayer = "Платформа.Мастера.ОписаниеШаговМастера";
inline constexpr const char* kMasterDlgBtnDefsLayer = "Платформа.Мастера.ОписаниеКнопок";

// The handler rows (IControllerConnectionDef) of a wizard or a button row.
struct IMasterDlgHandlersDef : virtual IEntity {
  MV_INTERFACE("{42941051-47D6-48AB-894F-68E6EF0682AE}", IEntity);
  virtual ComPtr<IList> Get_Handlers() = 0;
};

struct IMasterDlgDef : virtual IEntity {
  MV_INTERFACE("{DB86731D-DAF1-46FD-A699-25705256DBDA}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // IMasterDlgStepDef rows in the step layer's order.
  virtual ComPtr<IList> Get_Steps() = 0;
  virtual std::string Get_Caption() = 0;
  virtual void Set_Caption(const std::string& caption) = 0;
  virtual int32_t Get_Width() = 0;
  virtual void Set_Width(int32_t width) = 0;
  virtual int32_t Get_Height() = 0;
  virtual void Set_Height(int32_t height) = 0;
  // "ИзменятьРазмерОкна": 1 lets the dialog be resized.
  virtual int32_t Get_Resizable() = 0;
  virtual void Set_Resizable(int32_t resizable) = 0;
};

struct IMasterDlgStepDef : virtual IEntity {
  MV_INTERFACE("{344675D7-D5EE-4286-9EBE-3BFCD839C78B}", IEntity);
  // IMasterDlgBtnDef rows in the button layer's order.
  virtual ComPtr<IList> Get_Buttons() = 0;
  // The declared interface the step shows; empty for a null "ИДИнтерфейса" (see above).
  virtual ComPtr<IUserInterfaceDef> Get_UserItfStep() = 0;
  virtual void Set_UserItfStep(IUserInterfaceDef* definition) = 0;
  virtual int32_t Get_Number() = 0;
  virtual void Set_Number(int32_t number) = 0;
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_Help() = 0;
  virtual void Set_Help(const std::string& help) = 0;
};

struct IMasterDlgBtnDef : virtual IEntity {
  MV_INTERFACE("{73C38249-862A-4945-9823-431BCE99810C}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_Caption() = 0;
  virtual void Set_Caption(const std::string& caption) = 0;
  virtual int32_t Get_Width() = 0;
  virtual void Set_Width(int32_t width) = 0;
  virtual int32_t Get_Height() = 0;
  virtual void Set_Height(int32_t height) = 0;
  virtual int32_t Get_Left() = 0;
  virtual void Set_Left(int32_t left) = 0;
  virtual int32_t Get_Top() = 0;
  virtual void Set_Top(int32_t top) = 0;
};

// The wizard row whose "Наименование" is `name`; empty when there is none (or no wizard layer).
ComPtr<IMasterDlgDef> FindMasterDlgDef(const std::string& name);

// Maps the three wizard layers to their list classes in "Layers.EntityListFactory".
void RegisterMasterDlgDefLists();

}  // namespace mv
