#pragma once
// The controllers that keep a versioned layer to its data version (connected by
// ConnectVersionControllersToLayer), each reading the layer from "Слой":
//
// TInitVersionController ("НоваяЗапись"): a new record's "LayerVersion" becomes the context's data
// version (DataVersionParamName) unless the context holds the no-restriction parameter
// (NoVersionRestrictionParamName; both tested for presence); in the new mode, without a version,
// the version that "$Version.Сборка" names. Without a version the record is left alone.
// TGetExtendedVersionContext ("ПолучитьРасширенныйКонтекстСлоя"): applies the "Контекст" pairs of
// the source assembly of the data version (or, for "CalcData", of "$Version.Сборка") to
// "ПараметрыКонтекста", and adds "$Version.Сборка" when missing.
// TGetATContextForVersion ("ДобавлениеПараметровВКонтектСлоя"): "$Version.Контекст" in the layer's
// context from its data version's context value (0 gives empty text); a missing current version
// while reading the version is no error.
// TCanModifyFldForSelectAllVerController ("МожноРедактироватьПоле") and
// TCanInsertForSelectAllVerController ("МожноВставить"): a layer showing all versions
// ("$Version.ВыбратьБезОграничений" present, whatever its value) refuses field edits
// ("Результат" false) and inserts ("ВставкаРазрешена" false). Both require "Слой".

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TInitVersionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetExtendedVersionContext : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetATContextForVersion : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCanModifyFldForSelectAllVerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCanInsertForSelectAllVerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
