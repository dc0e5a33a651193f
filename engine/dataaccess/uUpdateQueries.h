/*
 * Holds the state that describes one change to a table record. TUpdateQuery carries the settings
 * common to the queries, and the derived classes add the table name, then the field map, then the
 * condition, as far as each kind needs them. The classes store and hand back these parts without
 * running a statement; the one decision made here is CanExecute, which may ask event handlers.
 */
#pragma once
// The update-query objects (uUpdateQueryItf.h): the base query with its order, failure policy
// and events, the table queries (insert, modify, delete) and the constant query value.

#include <string>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// The event names are shared by the firing code, the choice of delegate and the list of connection
// points, so a handler must be attached under exactly this text.
inline constexpr const char* kCanExecuteQueryEvent = "МожноВыполнятьЗапрос";
inline constexpr const char* kAfterExecuteQueryEvent = "ПослеВыполненияЗапроса";

class TUpdateQuery : public ComImplements<TEventedObject, IUpdateQuery> {
 public:
  int32_t GetOrder() override { return order_; }
  void SetOrder(int32_t order) override { order_ = order; }
  std::string GetDescription() override { return description_; }
  void SetDescription(const std::string& description) override { description_ = description; }
  ComPtr<IUpdateQueryProcessor> GetProcessor() override { return processor_; }
  // Setting a different processor empties the parameters, while setting the same object again
  // keeps them. Call it before SetParams, or the new bag is lost.
  void SetProcessor(ComPtr<IUpdateQueryProcessor> processor) override;
  ComPtr<IParamValues> GetParams() override { return params_; }
  void SetParams(ComPtr<IParamValues> params) override { params_ = std::move(params); }
  uint8_t GetFailAction() override { return failAction_; }
  void SetFailAction(uint8_t action) override { failAction_ = action; }
  int32_t GetExpectedRowsAffected() override { return expectedRows_; }
  void SetExpectedRowsAffected(int32_t rows) override { expectedRows_ = rows; }
  bool GetCheckCanExecute() override { return checkCanExecute_; }
  void SetCheckCanExecute(bool check) override { checkCanExecute_ = check; }
  ComPtr<IUpdateQuery> GetFallbackQuery() override { return fallback_; }
  void SetFallbackQuery(ComPtr<IUpdateQuery> fallback) override { fallback_ = std::move(fallback); }
  // Returns true at once, without firing the event, unless SetCheckCanExecute(true) was called.
  // Attaching a handler alone is therefore not enough.
  bool CanExecute(RecBuf data, RecBuf oldData) override;

  // "МожноВыполнятьЗапрос" gathers every handler's answer (and error); "ПослеВыполненияЗапроса"
  // calls its handlers directly.
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  int32_t order_ = 0;
  std::string description_;
  // A query whose creator sets no policy keeps faIgnore; a caller that needs another reaction to
  // failure must set it.
  uint8_t failAction_ = faIgnore;
  ComPtr<IUpdateQueryProcessor> processor_;
  // Null until SetParams is called, and null again after a change of processor, so a reader has to
  // test it.
  ComPtr<IParamValues> params_;
  int32_t expectedRows_ = -1;
  bool checkCanExecute_ = false;
  ComPtr<IUpdateQuery> fallback_;
};

// Adds the table name as plain text. It is stored unchecked, so the code that writes it into a
// statement checks it, as TUpdateAfterModifyProcessor does with CheckSqlTableName.
class TTableRecordUpdateQuery : public ComImplements<TUpdateQuery, ITableRecordUpdateQuery> {
 public:
  explicit TTableRecordUpdateQuery(std::string tableName) : tableName_(std::move(tableName)) {}
  std::string GetTableName() override { return tableName_; }
  void SetTableName(const std::string& tableName) override { tableName_ = tableName; }

 private:
  std::string tableName_;
};

// Base of the queries that write column values. The constructor creates an empty field map and no
// setter replaces it, so callers fill the map that GetFields returns.
class TTableRecordFieldsUpdateQuery : public ComImplements<TTableRecordUpdateQuery, ITableRecordFieldsUpdateQuery> {
 public:
  explicit TTableRecordFieldsUpdateQuery(std::string tableName);
  ComPtr<IInterfaceMap> GetFields() override { return fields_; }

 private:
  ComPtr<IInterfaceMap> fields_;
};

// Has fields but no condition, since a new row does not have to be found first.
class TInsertRecordQuery : public ComImplements<TTableRecordFieldsUpdateQuery, IInsertRecordQuery> {
 public:
  using ComImplements::ComImplements;
};

// A query of `Base` answering `Itf`, whose condition finds the record it changes.
template <class Base, class Itf>
class TConditionedRecordQuery : public ComImplements<Base, Itf> {
 public:
  using ComImplements<Base, Itf>::ComImplements;
  ComPtr<IDocCondition> GetCondition() override { return condition_; }
  void SetCondition(ComPtr<IDocCondition> condition) override { condition_ = std::move(condition); }

 private:
  // Null until SetCondition is called; the constructors take no condition, so the creator has to
  // set it separately.
  ComPtr<IDocCondition> condition_;
};

// Combines both parts: the field map holds what to write and the condition says where.
class TModifyRecordQuery : public TConditionedRecordQuery<TTableRecordFieldsUpdateQuery, IModifyRecordQuery> {
 public:
  using TConditionedRecordQuery::TConditionedRecordQuery;
};

// Built on the plain table query, so it has a condition but no field map.
class TDeleteRecordQuery : public TConditionedRecordQuery<TTableRecordUpdateQuery, IDeleteRecordQuery> {
 public:
  using TConditionedRecordQuery::TConditionedRecordQuery;
};

// A literal of a statement (NULL, a number, an SQL expression written by the program).
class TConstantQueryValue : public ComImplements<TBaseObject, IQueryValue> {
 public:
  // The text is returned by ToString exactly as given, without quoting or escaping, so only text
  // composed by the program may be passed.
  explicit TConstantQueryValue(std::string text) : text_(std::move(text)) {}
  std::string ToString() override { return text_; }

 private:
  std::string text_;
};

}  // namespace mv
