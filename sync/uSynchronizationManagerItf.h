#pragma once
// ISynchronizationManager: how exchange controllers and document signing hold a synchronization
// manager (sync/uSynchronizationManager.h), and IExchangeDocument, how an exchange document
// travels inside parameter collections ("ХМЛДокумент").
//
// The manager is an evented object: callers connect their controllers to its events with
// ConnectController and the manager asks them for its policy. Its own operations follow the
// inherited ones in this order: FireEvent (the inherited IEventedObject operation, fires one of
// the manager's events), GetRecordNaturalKey, GetObjectNaturalKey, Import, Export, GetParameter,
// GetParameterDef, GetLayer.
//
// Threads: the caller's; one manager is used by one thread at a time.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/tarvel5/uXmlDocument.h"

namespace mv {

inline constexpr const char* kSynchronizationManagerName = "Платформа.Синхронизация.МенеджерСинхронизации";

// An exchange document as an object: every holder reaches the one document, so what one
// handler changes the next one sees.
struct IExchangeDocument : virtual IUnknown {
  MV_INTERFACE("{5C0E3D2B-8A41-4F7B-9E26-1D4B7C93A0F8}", IUnknown);
  virtual TXmlDocument& Document() = 0;
};

// An element of an exchange document as an object ("ХМЛЭлемент", and the root element that
// "ПередИмпортом" passes as "ХМЛДокумент"); valid while the event that passes it runs.
struct IExchangeElement : virtual IUnknown {
  MV_INTERFACE("{9E4A61C7-3B52-4D08-A7F1-6C2E5B8D94A3}", IUnknown);
  virtual TXmlNode Element() = 0;
};

struct ISynchronizationManager : virtual IEventedObject {
  MV_INTERFACE("{A6A6EFC4-09F9-4FED-9AB4-6673F0C1D24B}", IEventedObject);
  // The text of the field "NaturalKey" of the layer's current record; raises when the layer's
  // data has no such field.
  virtual std::string GetRecordNaturalKey(ILayer* layer) = 0;
  // The natural key of an Объект element computed for the layer (sync/uExchangeFormat.h).
  virtual std::string GetObjectNaturalKey(TXmlNode element, ILayer* layer) = 0;
  virtual void Import(IParamValues* params) = 0;
  virtual void Export(IParamValues* params) = 0;
  // The answer of "ПолучениеПараметра" for the name, asked once per export; Null when nobody
  // answers (and asked again next time).
  virtual Variant GetParameter(const std::string& name) = 0;
  virtual Variant GetParameterDef(const std::string& name, const Variant& byDefault) = 0;
  // The open layer of the alias and context from the manager's layer cache, opened on first use.
  virtual ComPtr<ILayer> GetLayer(const std::string& alias, IVariables* context) = 0;
};

}  // namespace mv
