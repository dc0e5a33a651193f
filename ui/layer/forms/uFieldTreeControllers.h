#pragma once
// The controllers of the field-tree dialog, in which the user picks a field of a layer or of its
// detail layers; the answer is the dotted path of captions below the root ("Строки.Сумма"). The
// dialog's state is two properties of its user interface ("Интерфейс"): "Путь" (text) and
// "Выполнено" (Boolean). One shared instance each in "System.Controllers", registered by
// RegisterFieldTreeControllers (run by the locks' registration):
//
//   "Платформа.Интерфейсы.ДеревоПолей.КонтроллерПостроенияДереваАтрибутов"
//     (TBuildAtributesTreeViewController): "АлиасСлоя", "Дерево" (a tree view's adapter),
//     "ПоказыватьПоля", "МаксУровень" (0: no limit), "Интерфейс". Empties the tree, makes it
//     read-only without automatic expanding, and adds a top node captioned with the alias; below
//     a node of a layer come its detail fields (type 14) as nodes of their detail layer ("ClsName")
//     and, with "ПоказыватьПоля", its other fields as leaves (not hidden, "Hidden" 1 or 2, nor of
//     type 13). "МаксУровень" levels are added below the root; "Выполнено" := false.
//     Without a limit, detail layers that refer to each other are followed only while the layer is
//     not already on the path from the root (the repeated detail is an empty node); no tree goes
//     deeper than kFieldTreeDepthLimit levels. Such metadata cannot recurse without end.
//   "…ДеревоПолей.КонтроллерКнопкаОк" (TAtributesTreeOkClickController): "Дерево", "Интерфейс";
//     "Путь" := the path of the selected node (empty for none or the root); "Выполнено" := true.
//   "…ДеревоПолей.КонтроллерКнопкаОтмена" (TAtributesTreeCancelClickController): "Дерево",
//     "Интерфейс"; "Путь" := "".
//   "…ДеревоПолей.ПолучитьРезультат" (TGetResultController): "Интерфейс"; "Результат" := "Путь",
//     "Выполнено" := the interface's "Выполнено".
//
// Missing parameters fail in CheckRequiredParams; a "Дерево" that is no tree view raises the
// platform's cast error; errors of building a prototype pass through. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The deepest level below the root the tree is built to, whatever "МаксУровень" asks.
inline constexpr int kFieldTreeDepthLimit = 32;

#define MV_FIELD_TREE_CONTROLLER(Name)                        \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                     \
    void Execute(IParamValues* params) override;               \
  }

MV_FIELD_TREE_CONTROLLER(TBuildAtributesTreeViewController);
MV_FIELD_TREE_CONTROLLER(TAtributesTreeOkClickController);
MV_FIELD_TREE_CONTROLLER(TAtributesTreeCancelClickController);
MV_FIELD_TREE_CONTROLLER(TGetResultController);

#undef MV_FIELD_TREE_CONTROLLER

void RegisterFieldTreeControllers();

}  // namespace mv
