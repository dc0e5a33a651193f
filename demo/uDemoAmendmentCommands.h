#pragma once
// The request and operation commands of the amendments table's window, as buttons of its tool
// bar: «Добавить операцию…», «Удалить операцию», «Операция ◀», «Операция ▶», «Заявка ◀» and
// «Заявка ▶» act on the request and operation of the grid's focused column through the table's
// registered commands; each is enabled as the table's button rules say for that column. A command
// changes the stored requests and operations, so the window then shows the table again from what
// is stored; amounts typed and not saved are lost by that, and the table's own question
// ("  Внимание!") is asked before. A refusal or a cancellation is said in the window's status line
// and changes nothing.
//
// Threads: the GUI thread.

#include <string>
#include <vector>

#include <QString>

#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uToolBar.h"

namespace mv {

inline constexpr const char* kAppendOperationButtonName = "buttonAppendOperation";
inline constexpr const char* kDeleteOperationButtonName = "buttonDeleteOperation";
inline constexpr const char* kOperationLeftButtonName = "buttonOperationLeft";
inline constexpr const char* kOperationRightButtonName = "buttonOperationRight";
inline constexpr const char* kRequestLeftButtonName = "buttonRequestLeft";
inline constexpr const char* kRequestRightButtonName = "buttonRequestRight";

// What the buttons need of the window they sit in.
class IAmendmentCommandsHost {
 public:
  virtual ~IAmendmentCommandsHost() = default;
  // The table's parameters: "Поправки", "Таблица", "ОписанияОпераций" and the sum fields.
  virtual ComPtr<TParamValues> TableParams() const = 0;
  // The field name of the grid's focused column; empty when none.
  virtual std::string FocusedField() const = 0;
  // Shows the table again from what is stored, the column of `field` focused when it still is.
  virtual void Reload(const std::string& field) = 0;
  virtual void ShowStatus(const QString& text) = 0;
};

class TAmendmentCommandButtons {
 public:
  // Adds the buttons to `bar`; `host` outlives them.
  TAmendmentCommandButtons(TToolBar& bar, IAmendmentCommandsHost& host);
  // Enables each button as the focused column allows; a table the rules cannot read disables all.
  void Refresh();

 private:
  struct Command {
    std::string parameter;  // the button's parameter of the table's button rules
    TToolBarButton* button;
    ComPtr<TControlView> view;
  };
  void Add(TToolBar& bar, const char* name, const QString& caption, const QString& hint, const char* parameter,
           const char* controller, int32_t shift);
  void Run(const char* controller, int32_t shift);

  IAmendmentCommandsHost& host_;
  std::vector<Command> commands_;
};

}  // namespace mv
