#pragma once
// TParamsConstraint: the model of one older parameter panel (IParamsConstraint), made from an
// assembly definition: a parameter (TParamBase) per parameter definition of the assembly.
//
// At creation the parameters are ordered by position: each is inserted in front of the first
// one of a greater position, so parameters of equal position keep the order of the assembly's
// definitions. Parameters added later by AddParam are appended, not sorted.
//
// Events ("ДобавлениеПараметраВМодель", "УдалениеПараметраИзМодели", each with
// "МодельПараметра" = the parameter added or removed) call their listeners directly. The named
// properties are the inherited ones, then one per parameter: its name, access code 5 and the
// parameter itself.
//
// RemoveParam removes and finalizes one and the same parameter, so a finalized parameter never
// stays in the model (with two parameters of one name, the one passed in is the one that goes).
//
// Finalizing finalizes every parameter and drops both lists; each parameter holds its model
// until then, so whoever holds a model finalizes it when done with it.
//
// Threads: the host thread. Errors: those of the parameters' handler connections and of
// listeners pass through; an error while building finalizes what was built.

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

class TParamsConstraint : public ComImplements<TEventedObject, IParamsConstraint> {
 public:
  TParamsConstraint();

  // The model of the assembly as described above (an empty one for nil).
  static ComPtr<TParamsConstraint> Create(IParamsAssemblyDef* assembly);

  ComPtr<IList> GetParams() override { return params_; }
  ComPtr<IList> GetParamDefs() override { return defs_; }
  ComPtr<IParamBase> AddParam(IParamBaseDef* definition) override;
  void RemoveParam(IParamBase* param) override;
  ComPtr<IParamBase> FindParam(const std::string& name) override;

  ComPtr<IList> EnumProps() override;
  void Finalize() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  void Build(IParamsAssemblyDef& assembly);
  // Where `param` goes by position: the index of the first parameter of a greater one.
  int32_t InsertionIndex(IParamBase& param);
  int32_t IndexOfName(const std::string& name);
  void FireParamEvent(const char* eventName, IParamBase* param);

  ComPtr<IList> params_;
  ComPtr<IList> defs_;
};

}  // namespace mv
