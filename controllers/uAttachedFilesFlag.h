#pragma once
// The system field "AttachedFiles" of document layers (1 when a record has attached files, else
// 0) and the reading of a document's attached-file links, which the copy of attached files
// (uCopyAttachFile.h) shares. An attached file is a row of LinkRecords whose link type joins
// document class 439900 (parent) to class 490200 (child); "ParentID" is the document's "ID".
// Both controllers read through the layers manager's query manager.
//
// "Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляСлоя"
//   (TSetAttachedFilesValueForLayer): "Слой" (ILayer, required). Every record of the layer's data
//   gets "AttachedFiles" 1 when its "ID" has such a link, else 0; no record is added. A failing
//   read leaves the flags as they were.
// "Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляЗаписи"
//   (TSetAttachedFilesValueForRecord): "Слой" (ILayer, required). The current record gets the
//   flag; a layer without "AttachedFiles" or "ID", or a record where either is Null, is left alone.
//   The record is written through the data's edit (the caller's edit stays open, else it is
//   posted).
//
// Threads: the host thread. Errors: CheckRequiredParams's, "менеджер слоёв не создан" without a
// layers manager, the database's errors.

#include <cstdint>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Appends to `target` every column of the attached-file links of document `documentID`, in the
// database's order; the ID is bound.
void ReadAttachedFileLinks(IQueryManager& queries, int32_t documentID, TStaticSet& target);

// The layers manager's query manager; raises EBaseException "<sender>.Perform: менеджер слоёв не
// создан" without a layers manager or before it has a database.
ComPtr<IQueryManager> MainQueryManager(const std::string& sender);

class TSetAttachedFilesValueForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetAttachedFilesValueForRecord : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
