#pragma once
// The query manager of "ABL" databases: a SELECT runs a script of the project's script engine
// with the statement's where line as named criteria, and the script answers with the rows.
//
// The source of the SELECT names the script: "Branch.Sub.Macro" (dots or backslashes separate
// the registry branch from the macro; a bare name is a macro of the root branch), optionally
// followed by ":" and a resource name. The script gets one IVariables argument holding one
// variable per criterion ("Year=2005,Month=1-3" gives Year = "2005" and Month = "1-3", one pair
// of surrounding quotes removed), "Критерии" (the whole text) and "ИмяРесурса"; it answers in
// "Данные" with
//   - a text: the first line the column names, every further line a row (lines end at line
//     breaks or at "|"), values separated by ";" (all columns are texts), or
//   - a recordset object (IPlanningRecordset);
// a script that leaves no "Данные" fails the SELECT ("TABLQManager.ProcessQueryResult: получить
// источник данных не удалось!"), any other answer raises "Недопустимое значение параметра". An UPDATE becomes an XML record (UpdateRecord, which does nothing here); INSERT
// and DELETE are refused.
//
// Threads: the host's.

#include <string>

#include "engine/dataaccess/uServiceQueryManagers.h"

namespace mv {

class TABLQManager : public TImplQueryManager {
 public:
  // Connects to the project's script engine: raises when no project is bound.
  TABLQManager();

 protected:
  bool ProcessQueryResult(bool open, const std::string& sql) override;
  // Runs the script of `source` with `criteria`: true when it answered "Данные" (now the result).
  virtual bool OpenSource(const std::string& source, const std::string& criteria);
  virtual std::string UpdateRecord(const std::string& source, const std::string& xmlRecord) { return {}; }
};

}  // namespace mv
