#pragma once
// What a document workflow and its neighbours share across subsystems: a document that has a
// state, and the metadata row of one state of a workflow scheme.
//
// Threads: the host thread.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// A document moved by a workflow: anything with an integer state code and a document type.
struct IStatefulDocument : virtual IObject {
  MV_INTERFACE("{F9894AC7-B15B-41F3-AE92-0EDB88CD8D92}", IObject);
  // The state code; below 1 (-1 by convention) while the document has no state.
  virtual int32_t GetStateCode() = 0;
  // Stores the state code; how (a record's field, memory) is the document's business, and so
  // are its errors.
  virtual void SetStateCode(int32_t code) = 0;
  // The document type: for a layer record the layer's alias. Jumps choose their per-type
  // companions by it.
  virtual std::string GetDocumentType() = 0;
};

// A state row of a workflow scheme ("Платформа.Состояния.СостоянияДокументов").
struct IStateDef : virtual IObject {
  MV_INTERFACE("{B584008D-DF07-41EE-918D-42E4A6B6CFB2}", IObject);
  // "ИД": the state code documents carry.
  virtual int32_t GetID() = 0;
  // "Название".
  virtual std::string GetName() = 0;
  // "ИмяКартинки".
  virtual std::string GetPictureName() = 0;
};

}  // namespace mv
