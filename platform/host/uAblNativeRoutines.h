#pragma once
// Routines the host offers to scripts, written in C++: a table by name (without regard to case)
// with an argument range per routine. Scripts call them like their own routines; a script's own
// routines and the functions of the native libraries it includes come first. Routines are
// bound when a script is compiled.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/belmaro/uText.h"
#include "platform/com/uVariant.h"

namespace mv {

struct TAblNativeRoutine {
  using Body = std::function<Variant(std::span<Variant> args)>;
  std::string name;
  int minArgs = 0;
  int maxArgs = 0;
  // May change its arguments in place: a script that passed a variable sees the new value.
  Body body;
};

class TAblNativeRoutines {
 public:
  // Replaces a routine of the same name.
  void Add(std::string name, int minArgs, int maxArgs, TAblNativeRoutine::Body body);
  std::shared_ptr<const TAblNativeRoutine> Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::shared_ptr<const TAblNativeRoutine>, TextHashNoCase, TextEqualNoCase> routines_;
};

// The general routines every host offers:
//   CreateVariables — a new, empty variables collection (a parameter collection);
//   СоздатьХэшКартуОбъектовПоСтрКлючам — a new, empty map of objects by string key;
//   УстановитьГлобальныеПеременные(Операции, ИмяПоля[, FieldsDescr]) — keeps, for the calling
//       thread, what the formula compiler's library works on (nil and "" let go of it);
//   ГлобальнаяПеременная(Имя) — one of them by that name ("Операции", "ИмяПоля",
//       "FieldsDescr"); Null for another name.
void AddStandardRoutines(TAblNativeRoutines& routines);

// Lets go of what УстановитьГлобальныеПеременные keeps for the calling thread; the formula
// compiler calls it after every run, also when the script failed before letting go itself.
void ResetFormulaCompilerGlobals();

}  // namespace mv
