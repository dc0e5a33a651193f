#pragma once
// Controllers of a workplace's interface tree and of the development lists. Each checks its
// required parameters under its class name first.
//
//   TInterfaceBlocksCreator  "Модель" (a layer), "Селектор" (a block tree view): adds the rows of
//     the model's detail "Интерфейсы" as blocks, each heading the rows whose
//     "ИДЗаглавногоИнтерфейса" is its "ИДИнтерфейса", ordered by "Позиция", collapsed after its
//     children were added; blocks already there stay.
//   TGetCurrentInterfaceName "Модель", "Блок" (a block's handle): "ИмяИнтерфейса", the name of the
//     row of "Интерфейсы" whose "ID" is the block's.
//   TSetNameSpaceFilter      "Фильтр", "Владелец", "ПутьКИнтерфейсу": the grid of the interface at
//     that path shows the rows whose name (the field the factory over the interface's layer
//     names) contains the typed text. The text is a literal of the filter: quotes in it select
//     nothing extra.
//
// Errors: a missing parameter (CheckRequiredParams), values of the wrong kind, the model's
// failures. Threads: the GUI thread.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_INTERFACE_BLOCK_CONTROLLER(Name)                     \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_INTERFACE_BLOCK_CONTROLLER(TInterfaceBlocksCreator)
MV_INTERFACE_BLOCK_CONTROLLER(TGetCurrentInterfaceName)
MV_INTERFACE_BLOCK_CONTROLLER(TSetNameSpaceFilter)

#undef MV_INTERFACE_BLOCK_CONTROLLER

// The filter of a development list: the rows whose `keyField` contains `typed`.
std::string NameSpaceFilterText(const std::string& keyField, const std::string& typed);

}  // namespace mv
