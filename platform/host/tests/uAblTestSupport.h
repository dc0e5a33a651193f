#pragma once
// What the script-language tests share: modules kept in memory, a recording object scripts call
// by name, and a fixture that runs a script text through the executor.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblScriptExecutor.h"

namespace mv::abltest {

// Modules by path, as a host's resolver would answer them.
class TTestModules {
 public:
  TTestModules& Add(const std::string& path, const std::string& text) {
    (*modules_)[AblModuleKey(path)] = TAblModuleSource{path, text, {}};
    return *this;
  }
  TTestModules& AddNative(const std::string& path, const std::string& library) {
    (*modules_)[AblModuleKey(path)] = TAblModuleSource{path, {}, library};
    return *this;
  }
  TAblModuleResolver Resolver() const {
    return [modules = modules_](const std::string& path) -> std::optional<TAblModuleSource> {
      auto it = modules->find(AblModuleKey(path));
      if (it == modules->end()) return std::nullopt;
      return it->second;
    };
  }

 private:
  std::shared_ptr<std::map<std::string, TAblModuleSource>> modules_ =
      std::make_shared<std::map<std::string, TAblModuleSource>>();
};

// An engine object scripts reach by name: it records calls, fails on request and has an indexed
// property, a plain property, a by-reference method and one named property of its own (Имя).
class TRecorder : public TDispatchable<TRecorder> {
 public:
  std::vector<std::string> log;
  std::map<std::string, Variant> values;
  Variant counter = int32_t{0};
  std::string name = "регистратор";

  static const TDispatchTable<TRecorder>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TRecorder>()
            .Method("Записать", 1, 1,
                    [](TRecorder& r, std::span<Variant> a) {
                      r.log.push_back(a[0].AsString());
                      return Variant();
                    })
            .Method("Упасть", 1, 1,
                    [](TRecorder& r, std::span<Variant> a) -> Variant {
                      r.log.push_back("упал: " + a[0].AsString());
                      throw EBaseException("TRecorder", a[0].AsString(), "Упасть");
                    })
            .Method("Удвоить", 1, 1,
                    [](TRecorder&, std::span<Variant> a) {
                      a[0] = Variant(a[0].AsInt32() * 2);
                      return Variant("удвоено");
                    })
            .Property(
                "Значение", 1, [](TRecorder& r, std::span<Variant> a) { return r.values[a[0].AsString()]; },
                [](TRecorder& r, std::span<Variant> a, const Variant& v) { r.values[a[0].AsString()] = v; })
            .Property(
                "Счетчик", 0, [](TRecorder& r, std::span<Variant>) { return r.counter; },
                [](TRecorder& r, std::span<Variant>, const Variant& v) { r.counter = v; });
    return table;
  }

 protected:
  const PropertyTable& Properties() const override {
    static const PropertyTable table = PropertyTable(TBaseObject::Properties())
                                           .Add<TRecorder>(
                                               "Имя", pkString, [](TRecorder& r) { return r.name; },
                                               [](TRecorder& r, const Variant& v) { r.name = v.AsString(); });
    return table;
  }
};

// Catches the expected exception and hands it back for a closer look.
template <class E>
E Caught(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "nothing was raised";
  throw std::logic_error("nothing was raised");
}

class TAblTest : public ::testing::Test {
 protected:
  TTestModules modules;
  ComPtr<TAblScriptExecutor> executor = MakeCom<TAblScriptExecutor>(modules.Resolver());

  // Runs the script's last routine with `args` (changed in place as the run leaves them).
  Variant Run(const std::string& text, std::vector<Variant>& args) {
    executor->Reset();
    executor->SetScriptText(text);
    executor->SetParams(args.empty() ? Variant() : Variant::MakeArray(args));
    executor->Run(armNormal);
    args = executor->GetParams().IsArray() ? executor->GetParams().Array().Items() : std::vector<Variant>{};
    return executor->GetResult();
  }
  Variant Run(const std::string& text) {
    std::vector<Variant> none;
    return Run(text, none);
  }
  // A function body wrapped into a routine returning its result.
  Variant Eval(const std::string& expression) {
    return Run("Проба(): вариант;\nначало\n  Результат := " + expression + ";\nконец.");
  }
};

}  // namespace mv::abltest
