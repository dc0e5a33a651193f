#pragma once
// The state of documents on screen (singletons unless said otherwise; each checks its required
// parameters first under its class name):
//   "Платформа.Состояния.ПолучитьИндексКартинки"  TGetImageIndexController: "Слой",
//       "КоллекцияКартинок" (an IPictureResource or its object handle), "СхемаДокументооборота"; for the document on
//       the current record answers "Индекс" (its state's picture in the collection) and "Хинт"
//       (the state's name); nothing for an empty layer or a document without a known state
//   "Платформа.Состояния.ПолучитьМетаданныеБоковыхКартинок"  TAddSidePicturesMetaData:
//       "СхемаБоковыхКартинок", "СхемаСостояний", "ПутьВРеестре", "Кэш", "Слой"; adds the side
//       picture "SidePicturesForStates" over the collection "КоллекцииКартинок." + path and binds
//       it through "Платформа.Состояния.Аспекты.БоковыеКартинкиВнутренний" ("SidePicturesBind";
//       "КоллекцияКартинок" is the collection's object handle, boxed)
//   "Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию"  TAddDereferenceStateFldControllers
//       (a new instance per lookup): "Слой", "Грид" (the grid's object handle or a view over it),
//       "СхемаСостояний"; gives the grid one read-only column "Состояние документа" over
//       "DocStateRef" that shows the state's name (plain text, whatever it holds), and the data
//       one string field "DocStateRefName" (64) that holds it, kept by a change handler of
//       "DocStateRef" (empty for a code the workflow has not). The field joins an open set as a
//       new column: rows, their update statuses and the position stay; the names are written
//       into the rows without touching their update statuses.
//
// Threads: the GUI thread. Errors: EBaseException with the messages of the code.

#include <memory>
#include <optional>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr const char* kStateNameField = "DocStateRefName";
inline constexpr const char* kStateColumnCaption = "Состояние документа";
inline constexpr int kStateNameSize = 64;

class TGetImageIndexController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddSidePicturesMetaData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddDereferenceStateFldControllers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  // Codes and names of the workflow's states, shared with the column and the change handler it
  // feeds, so that they keep working when this instance goes.
  std::shared_ptr<TStaticSet> states_;
};

}  // namespace mv
