/*
 * Gives the stored definitions of wizards typed accessors: a row object reads and writes its
 * columns by name. A wizard is found by name; from it one walks down to its steps, from a step to
 * its buttons and its interface definition, and from a wizard or a button to the handlers. Child
 * lists are linked to their owner through the column "ИДЗаголовка". The layers of wizards, steps
 * and buttons are tied to their list classes by registration, and those classes state the columns
 * the accessors use.
 */
#include "ui/framework/wizards/uMasterDlgDefs.h"

#include "engine/components/uControllersDef.h"
#include "engine/manager/uEntityListFactory.h"
#include "ui/framework/uDefinitionRow.h"

namespace mv {

namespace {

// Handlers are offered through an interface of their own, which the button row implements too, so
// code that connects handlers can treat a wizard and a button alike.
class TMasterDlgDef : public ComImplements<TDefinitionRow, IMasterDlgDef, IMasterDlgHandlersDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IList> Get_Handlers() override { return Children(handlers_, kControllerConnectionDefsLayer, "ИДЗаголовка"); }
  std::string Get_Name() override { return Text("Наименование"); }
  void Set_Name(const std::string& name) override { Write("Наименование", name); }
  ComPtr<IList> Get_Steps() override { return Children(steps_, kMasterDlgStepDefsLayer, "ИДЗаголовка"); }
  std::string Get_Caption() override { return Text("Надпись"); }
  void Set_Caption(const std::string& caption) override { Write("Надпись", caption); }
  int32_t Get_Width() override { return Integer("ШиринаОкнаМастера"); }
  void Set_Width(int32_t width) override { Write("ШиринаОкнаМастера", width); }
  int32_t Get_Height() override { return Integer("ВысотаОкнаМастера"); }
  void Set_Height(int32_t height) override { Write("ВысотаОкнаМастера", height); }
  // The column is handed out as the integer it stores, while the wizard's own property is a bool,
  // so the conversion is left to the caller.
  int32_t Get_Resizable() override { return Integer("ИзменятьРазмерОкна"); }
  void Set_Resizable(int32_t resizable) override { Write("ИзменятьРазмерОкна", resizable); }

 private:
  // Nothing in the class assigns these; they are only handed to Children. Handlers and steps come
  // from different layers, so each needs its own slot.
  ComPtr<IList> handlers_, steps_;
};

class TMasterDlgStepDef : public ComImplements<TDefinitionRow, IMasterDlgStepDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IList> Get_Buttons() override { return Children(buttons_, kMasterDlgBtnDefsLayer, "ИДЗаголовка"); }
  // Follows the id in "ИДИнтерфейса" to a row of the interface definitions layer, unlike the
  // buttons, which are found by the step's id in their own rows.
  ComPtr<IUserInterfaceDef> Get_UserItfStep() override {
    return Reference<IUserInterfaceDef>(userItf_, "ИДИнтерфейса", kUserInterfaceDefsLayer, "Get_UserItfStep");
  }
  // The argument is ignored: which interface a step uses cannot be changed through this accessor,
  // though the step's number, name and help can.
  void Set_UserItfStep(IUserInterfaceDef*) override { RefuseWrite("Set_UserItfStep"); }
  int32_t Get_Number() override { return Integer("НомерШага"); }
  void Set_Number(int32_t number) override { Write("НомерШага", number); }
  std::string Get_Name() override { return Text("ИмяШага"); }
  void Set_Name(const std::string& name) override { Write("ИмяШага", name); }
  std::string Get_Help() override { return Text("ПомощьШага"); }
  void Set_Help(const std::string& help) override { Write("ПомощьШага", help); }

 private:
  ComPtr<IList> buttons_;
  // Kept as IUnknown and handed to Reference, which returns it as the interface definition type.
  ComPtr<IUnknown> userItf_;
};

class TMasterDlgBtnDef : public ComImplements<TDefinitionRow, IMasterDlgBtnDef, IMasterDlgHandlersDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IList> Get_Handlers() override { return Children(handlers_, kControllerConnectionDefsLayer, "ИДЗаголовка"); }
  std::string Get_Name() override { return Text("ИмяКнопки"); }
  void Set_Name(const std::string& name) override { Write("ИмяКнопки", name); }
  std::string Get_Caption() override { return Text("НадписьКнопки"); }
  void Set_Caption(const std::string& caption) override { Write("НадписьКнопки", caption); }
  int32_t Get_Width() override { return Integer("ШиринаКнопки"); }
  void Set_Width(int32_t width) override { Write("ШиринаКнопки", width); }
  int32_t Get_Height() override { return Integer("ВысотаКнопки"); }
  void Set_Height(int32_t height) override { Write("ВысотаКнопки", height); }
  int32_t Get_Left() override { return Integer("ОтступКнопкиСлева"); }
  void Set_Left(int32_t left) override { Write("ОтступКнопкиСлева", left); }
  int32_t Get_Top() override { return Integer("ОтступКнопкиСверху"); }
  void Set_Top(int32_t top) override { Write("ОтступКнопкиСверху", top); }

 private:
  ComPtr<IList> handlers_;
};

// The names must match those used by the row class letter for letter: Get_Width, for one, reads
// "ШиринаОкнаМастера". A new accessor needs its column added here as well.
struct TMasterDlgDefList : ComImplements<TDefinitionList<TMasterDlgDef>> {
  explicit TMasterDlgDefList(ILayer& layer)
      : ComImplements(layer, {"Наименование", "Надпись", "ВысотаОкнаМастера", "ШиринаОкнаМастера", "ИзменятьРазмерОкна"}) {}
};

// "ИДЗаголовка" ties a step to its wizard and is what Get_Steps selects by; "ИДИнтерфейса" is the
// reference Get_UserItfStep follows. Neither has a plain accessor in the row.
struct TMasterDlgStepDefList : ComImplements<TDefinitionList<TMasterDlgStepDef>> {
  explicit TMasterDlgStepDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИДИнтерфейса", "НомерШага", "ИмяШага", "ПомощьШага"}) {}
};

// Here "ИДЗаголовка" points to the step, not to the wizard, so the buttons of a wizard are reached
// only step by step.
struct TMasterDlgBtnDefList : ComImplements<TDefinitionList<TMasterDlgBtnDef>> {
  explicit TMasterDlgBtnDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИмяКнопки", "НадписьКнопки", "ШиринаКнопки", "ВысотаКнопки",
                              "ОтступКнопкиСлева", "ОтступКнопкиСверху"}) {}
};

}  // namespace

// Answers null both when there is no definitions list and when no row has this "Наименование", so
// the caller must test the result. The list is tested first, since the search is called on it.
ComPtr<IMasterDlgDef> FindMasterDlgDef(const std::string& name) {
  ComPtr<ILayerEntityList> definitions = SystemDefinitionList(kMasterDlgDefsLayer);
  ComPtr<IUnknown> row;
  if (!definitions || !definitions->FindByKeyFields("Наименование", Variant(name), IMasterDlgDef::IID, row)) return {};
  return QueryAs<IMasterDlgDef>(row);
}

// Each layer name must be the one the accessors pass to Children, or the steps and buttons would
// not come as these row types. The layers of handlers and of interface definitions are used above
// but not registered by this function.
void RegisterMasterDlgDefLists() {
  RegisterEntityListClass<TMasterDlgDefList>(kMasterDlgDefsLayer);
  RegisterEntityListClass<TMasterDlgStepDefList>(kMasterDlgStepDefsLayer);
  RegisterEntityListClass<TMasterDlgBtnDefList>(kMasterDlgBtnDefsLayer);
}

}  // namespace mv
