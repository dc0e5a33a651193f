#pragma once
// The script library "Views" (ID 20002): scripts read, rename and refresh the views of the
// screens and reach the elements of composite views. It declares no global functions: views
// come from other libraries, controllers or events.
//
//   1010 "Представление" (IView)             "Имя" (read and assigned: the view's name),
//                                            "Обновить" (refreshes the view: a view of the
//                                            screens shows its control's data again, a grid
//                                            reads its rows anew),
//                                            "Компонент" (the adapter of the control the view
//                                            wraps, uViewComponent.h; Null for none)
//   1020 "СоставноеПредставление", parent    "Элемент"(name): the element of that name (Null
//        1010 (ICompositeView)               for none), "ДобавитьЭлемент"(view) and
//                                            "УдалитьЭлемент"(view) (an added element stays
//                                            its holder's: finalizing the composite leaves
//                                            it be); other members are those of "Представление"
// An object that is not of the class's kind raises the cast error; errors of the views reach
// the script.

#include "com/uCoreBaseImpl.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

class TViewsImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20002;
  enum TClassId : uint16_t {
    clsView = 1010,
    clsCompositeView = 1020,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;

 private:
  // The three members of composite views; any other is the view's.
  static bool InvokeCompositeView(ICompositeView& view, IScriptCallContext& c, int32_t memberId);
};

}  // namespace mv
