#pragma once
// Small building blocks for metadata and scripts, each a stateless singleton of the catalogue:
//
// "Платформа.ПолучитьЗначениеИзРеестра" (TGetRegistryValue): "Ветвь" and "Имя" (required);
// "Результат" := the value "Имя" of the server registry node "Ветвь" (ReadRegistryValue, with
// its path macros), Null when the node or the value is missing.
//
// "Платформа.ВызватьОшибку" (TThrowExceptionController): "ТекстОшибки" (required); always raises
// EBaseException whose message is exactly that text, so a pipeline stops with the caller's words.
//
// "Платформа.ЗадатьСимволыПоля" (TSetFieldValidChars): "Слой" (a layer), "ИмяПоля" and "Символы"
// (all required); from then on the field of the layer's data accepts only the characters of
// "Символы" (its code points, the text being UTF-8) when edited. An empty "Символы" leaves no
// character valid. A field the data lacks raises the dataset's "not found" error.
//
// Errors of all three: a missing required parameter (CheckRequiredParams under the class name).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGetRegistryValue : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TThrowExceptionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetFieldValidChars : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
