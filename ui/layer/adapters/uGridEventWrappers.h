#pragma once
// The delegates of the grid view's events that need more than the standard wrapper: each is the
// event's delegate (listeners connect to it) and has the connector the grid calls.
//
//   TGetImageIndexEventWrapper  every listener answers "Индекс" and "Хинт" on a fresh parameter
//                               set; the grid gets the indexes in listener order and the hints
//                               joined by ";".
//   TStdGridEventWrapper        sorting ("УточнитьИндексДляСортировки" of the view runs first on
//                               the same parameters), filter lists (answer "результат", false
//                               when absent) and the columns filter.
//   TGridEventWrapper           row drawing: "Состояние", "Шрифт", "Цвет", "ЦветПанели"; the
//                               state and colours are read back.
//   TGridKeyMissionEventWrapper a grid action ("Действие"): each listener gets a copy of the
//                               parameters; the action counts as handled ("Обработано") when
//                               any listener says so.

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uCopyingDelegate.h"

namespace mv {

class TGetImageIndexEventWrapper : public ComImplements<TControllerDelegate> {
 public:
  explicit TGetImageIndexEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Perform(IParamValues* params) override;
  void Connector(TCoolGrid& grid, const TCoolGrid::ImageSetter& setter);
};

class TStdGridEventWrapper : public ComImplements<TDirectControllerDelegate> {
 public:
  TStdGridEventWrapper(std::string eventName, TEventedObject* view)
      : ComImplements(std::move(eventName), 1), view_(view) {}
  void SortConnector(TCoolGrid& grid, const std::string& indexFieldNames);
  bool FilterListConnector(TCoolGrid& grid, TCoolGridColumn& column, TField* field, QStringList& items,
                           const int* index);
  void ColumnsFilterConnector(TCoolGrid& grid, const std::string& filter);

 private:
  TEventedObject* view_;  // the view owns the wrapper
};

class TGridEventWrapper : public ComImplements<TDirectControllerDelegate> {
 public:
  explicit TGridEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void DrawRowConnector(TCoolGrid& grid, TRowDrawInfo& info);
};

class TGridKeyMissionEventWrapper : public ComImplements<TCopyingDelegate> {
 public:
  explicit TGridKeyMissionEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Perform(IParamValues* params) override;
  bool Connector(TCoolGrid& grid, int action);
};

}  // namespace mv
