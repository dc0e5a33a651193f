/*
 * Links the kind names of form descriptions to the classes that serve them, in two steps joined
 * only by a class-name string. The tables pair a kind and its caption with a class name, and
 * registration pairs the same class names with functions that make the objects. A form's factory
 * is filled from the tables alone, so registration has to run before a form asks for a field.
 */
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"

#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "metaeditors/documents/uBudgetLinkedFields.h"
#include "metaeditors/documents/uBuhOpLinkedField.h"
#include "metaeditors/documents/uHandBookLinkedField.h"
#include "metaeditors/documents/uOldLayerLinkedFields.h"

namespace mv::documents {

namespace {

// The creator makes a new object at each call, so state such as the table name a
// THBLinkedFieldInfo reads from its XML is not shared between fields.
template <class T>
LinkedFieldClassCreator Creator() {
  return [] { return ComPtr<TLinkedFieldInfo>(MakeCom<T>()); };
}

}  // namespace

const std::vector<LinkedFieldHandlerEntry>& HierarchicalFormKinds() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const std::vector<LinkedFieldHandlerEntry> kinds = {
      {"Organization", "\"Организация\"", "Layers.TOrgLinkedFieldInfo"},
      {"FacialAcc", "\"Лицевой счет\"", "Layers.TFacialLinkedFieldInfo"},
      {"BuhOperationCls", "\"Бухгалтерская операция\"", "Layers.TBuhOpLinkedField"},
      {"BudTree", "\"Дерево БК\"", "Layers.TBudTreeLinkedFieldInfo"},
      {"Cls", "\"Классификатор\"", "Layers.TClsLinkedFieldInfo"},
      {"HandBook", "\"Справочник\"", "Layers.THBLinkedFieldInfo"},
  };
  return kinds;
}

const std::vector<LinkedFieldHandlerEntry>& TaskFormKinds() {
  static const std::vector<LinkedFieldHandlerEntry> kinds = {
      {"Layer", "\"Слой\"", "Layers.TLayerLinkedInfo"},
      {"User", "\"Пользователь\"", "Layers.TUserLinkedFieldInfo"},
      {"ExecuterUser", "\"Исполнитель\"", "Layers.TTaskExecuterUserLinkedFieldInfo"},
  };
  return kinds;
}

void RegisterDocumentLinkedFieldClasses() {
  // A new kind needs both a table entry above and a line here with the identical class name.
  RegisterLinkedFieldClass("Layers.TOrgLinkedFieldInfo", Creator<TOrgLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.TFacialLinkedFieldInfo", Creator<TFacialLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.TBuhOpLinkedField", Creator<TBuhOpLinkedField>());
  RegisterLinkedFieldClass("Layers.TBudTreeLinkedFieldInfo", Creator<TBudTreeLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.TClsLinkedFieldInfo", Creator<TClsLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.THBLinkedFieldInfo", Creator<THBLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.TLayerLinkedInfo", Creator<TLayerLinkedInfo>());
  RegisterLinkedFieldClass("Layers.TUserLinkedFieldInfo", Creator<TUserLinkedFieldInfo>());
  RegisterLinkedFieldClass("Layers.TTaskExecuterUserLinkedFieldInfo", Creator<TTaskExecuterUserLinkedFieldInfo>());
}

ComPtr<ILinkedFieldHandlerFactory> CreateDocumentLinkedFieldFactory(bool taskKinds) {
  // Held as the concrete class while the tables go in; callers receive only the interface.
  auto factory = MakeCom<TLinkedFieldInfoFactory>();
  factory->RegisterHandlers(HierarchicalFormKinds());
  if (taskKinds) factory->RegisterHandlers(TaskFormKinds());
  return ComPtr<ILinkedFieldHandlerFactory>(factory);
}

}  // namespace mv::documents
