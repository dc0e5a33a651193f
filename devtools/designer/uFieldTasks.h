#pragma once
// The field tasks of block descriptors: handler connections of a descriptor's component
// extensions for a layer that run "Платформа.Слои.ЗадатьОписаниеПоля" when the layer is
// customized. A task's parameter "Имя" names the field, "ИмяПоляБД" carries its columns (a comma
// list), "РольПоля", "ТипПоля", "РазмерПоля" describe a field the task sets up and "Вставить" true
// appends the field instead of changing the one of that name; each as the parameter's source
// string.
//
// Task parameters are metadata typed by developers: they are read as text, a number or a flag
// that does not parse counts as not given, and no column they name is trusted before the
// catalogue knows it (uTableCatalogue.h).
//
// Threads: the user-interface thread.

#include <string>
#include <vector>

#include "engine/manager/uLayersManagerItf.h"
#include "platform/orvanta/uControllersDefItf.h"

namespace mv {

inline constexpr const char* kSetFieldDescriptionController = "Платформа.Слои.ЗадатьОписаниеПоля";

// Role, type and size of a field whose task does not give them: an ordinary data field.
inline constexpr int kTaskFieldRole = 2;

struct TFieldTask {
  Variant descriptorID;  // "ИДЗаголовка" of the component extension that holds the task
  std::string field;     // "Имя", trimmed; empty when the task names none
  ComPtr<ICallerParamMappingDef> columns;  // the "ИмяПоляБД" parameter, or none
  bool disabled = false;  // a disabled connection is never run
  bool insert = false;    // "Вставить": appends a field rather than changing the one named
  int role = kTaskFieldRole;
  int type = 0;
  int size = 0;
};

// The field tasks of the layer `alias` (component name compared in any letter case), in the
// order of the extensions and their connections; none when the component extensions' layer
// does not exist.
std::vector<TFieldTask> ReadFieldTasks(ILayersManager& manager, const std::string& alias);

}  // namespace mv
