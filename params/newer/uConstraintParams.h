#pragma once
// TConstraintParams: the model of one newer parameter panel (IConstraintParams), made from a
// row of "Платформа.ПараметрыОграничений.ОписаниеПараметров". Its parameters and the other
// components its definition declares live in an object cache by name, reached as the panel's
// named properties ("Кэш" is the cache itself, any letter case), so object paths reach a
// parameter by its name.
//
// Construction, in order: the creation parameters go into the cache (not owned); the cache
// filler makes the declared components (when there are any); the panel is set up as a
// component (property settings, handler connections, aspects); the creation pipeline runs once
// with an empty parameter collection and is not kept.
//
// Events ("ДоИнициализации", "ПослеИнициализации" with "КоллекцияПараметров" = the panel;
// "ДобавлениеПараметра", "УдалениеПараметра" with "Параметр") call their listeners directly.
// Finalizing the panel disconnects every connection made while it was built and finalizes the
// cache, and with it every parameter the panel owns.
//
// TDelParamFromPCController ("Платформа.ПараметрыОграничений.УдалитьПараметрПоИмени"): requires
// "ИмяПараметра" and "Параметры" (a panel); removes that parameter.
//
// Threads: the host thread. Errors: those of the filler, component set-up, pipeline and
// connected controllers pass through; an error while building aborts it and finalizes what was
// built. A panel among whose components (at any depth) it is itself raises EBaseException
// "Панель параметров строится из самой себя: a -> ... -> a"; more than kMaxPanelNesting levels
// raise "Слишком глубокая вложенность панелей параметров".

#include <cstddef>
#include <string>

#include "engine/manager/uObjectCache.h"
#include "params/newer/uConstraintParamsItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// How deep panels may be built from panels among their components.
inline constexpr size_t kMaxPanelNesting = 16;

inline constexpr const char* kDelParamFromPanelName = "Платформа.ПараметрыОграничений.УдалитьПараметрПоИмени";

class TConstraintParams : public ComImplements<TEventedObject, IConstraintParams> {
 public:
  // An empty panel; Create builds one from its definition.
  TConstraintParams();

  // Builds the panel as described above; `creationParams` may be nil.
  static ComPtr<TConstraintParams> Create(IConstraintParamsDef* definition, IParamValues* creationParams);

  Variant GetPropValue(const std::string& name) override { return Get_PropValue(name); }
  void SetPropValue(const std::string& name, const Variant& value) override { Set_PropValue(name, value); }
  void AddParam(IParamDescription* param) override;
  void RemoveParam(const std::string& name) override;
  void Initialize(IUnknown* argument) override;
  ComPtr<IVariables> GetResult() override;

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  void Finalize() override;

  ComPtr<IObjectCache> Cache() const { return cache_; }

 private:
  void Build(IConstraintParamsDef& definition, IParamValues* creationParams);
  void AddConnections(IList* connections);

  ComPtr<IList> connections_;
  ComPtr<IObjectCache> cache_;
};

class TDelParamFromPCController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The parameter made by "System.ParamBase" for the definition row whose
// "НаименованиеКомпонента" is `componentName`, added to the panel; nil, adding nothing, when no
// row bears the name or the factory makes no parameter. A name holding "[" or "]" (which would
// change the object path it is read through) raises EIllegalArgumentException.
ComPtr<IParamDescription> CreateParamByComponentName(IConstraintParams* panel, const std::string& componentName);

}  // namespace mv
