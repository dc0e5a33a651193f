#pragma once
// Registering a layer in versioning: the layer gets the version descriptions of another layer,
// already registered (the source), and joins every assembly that holds a version of it.
//
// RegisterLayerAlias (alias, source alias): when "Платформа.Версионность.ОписаниеВерсий" holds no
// row of `alias` (letter case aside), each version row of the source (found letter case aside,
// then read in the spelling stored first) is copied under `alias` with its number, name, current
// flag and source assembly, not its context; each of the source's rows of
// "Платформа.Версионность.ОписаниеВерсийВСборках" is copied under `alias` once per (number,
// assembly). Both layers are saved in one transaction. A layer registered already is left alone.
// A source without version rows raises "TRegLayerInVersioning: не найдено описание версий слоя "
// + source alias.
//
// TRegLayerInVersioning ("Платформа.Версионность.ЗарегистрироватьСлойВВерсионности"): the source
// alias is "АлиасИсточника" when given and not empty, else the default of its creation; without
// one it raises "TRegLayerInVersioning: Не задан алиас слоя, который берётся за основу для
// регистрации в версионности". With "АлиасСлоя" it registers that alias. Otherwise "Слой" is
// required and must be the layer "Платформа.Слои.ОписанияСлоев" (else "TRegLayerInVersioning:
// передан неизвестный слой, ожидались описания слоёв."); each of its rows marked
// "Многоверсионный" that is new or changed, or whose details have changes, is registered in turn.
//
// Threads: the host thread. Errors: the above, and those of the metadata layers and their save.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

void RegisterLayerAlias(const std::string& alias, const std::string& sourceAlias);

class TRegLayerInVersioning : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRegLayerInVersioning(std::string defaultSourceAlias) : defaultSourceAlias_(std::move(defaultSourceAlias)) {}
  void Execute(IParamValues* params) override;

 private:
  std::string defaultSourceAlias_;
};

}  // namespace mv
