#pragma once
// The request and operation commands of the amendments table's window, as buttons of its tool
// bar: «Добавить заявку…» asks for a new request (its reason, its first operation's name, its
// account) and adds it with that operation; «Принять заявку» and «Отклонить заявку» run the
// requests' workflow action ("Заявки" scheme) over the request of the focused column and say its
// state then; «Добавить операцию…», «Удалить операцию», «Операция ◀», «Операция ▶», «Заявка ◀»
// and «Заявка ▶» act on the request and operation of the grid's focused column through the
// table's registered commands; «Индексация…» adds an indexing operation (its name and percentage
// asked for) after the focused column's operation over the lines marked in the grid (Ctrl+Space),
// names those lines in its rows and stores the amounts it computes on top of the operations
// before it. Each is enabled as the table's button rules say for that column. A command
// changes the stored requests and operations, so the window then shows the table again from what
// is stored; amounts typed and not saved are lost by that, and the table's own question
// ("  Внимание!") is asked before. A refusal or a cancellation is said in the window's status line
// and changes nothing.
//
// Threads: the GUI thread.

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uToolBar.h"

namespace mv {

inline constexpr const char* kAppendRequestButtonName = "buttonAppendRequest";
inline constexpr const char* kAcceptRequestButtonName = "buttonAcceptRequest";
inline constexpr const char* kRejectRequestButtonName = "buttonRejectRequest";
inline constexpr const char* kIndexingButtonName = "buttonIndexing";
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
  // Shows the table again from what is stored, the column of `field` focused when it still is;
  // false when it could not be shown (the status line then says why).
  virtual bool Reload(const std::string& field) = 0;
  virtual void ShowStatus(const QString& text) = 0;
  // The grid of the lines, as the table's commands take it.
  virtual ComPtr<IView> GridView() const = 0;
  // Stores the amounts typed or computed in the operations' columns as the operations' rows.
  // Raises the refusal of a save, the amounts staying pending.
  virtual void SaveAmounts() = 0;
};

class TAmendmentCommandButtons {
 public:
  // Adds the buttons to `bar`; `host` outlives them.
  TAmendmentCommandButtons(TToolBar& bar, IAmendmentCommandsHost& host);
  // Enables each button as the focused column allows; a table the rules cannot read disables all.
  void Refresh();

 private:
  // Runs over the table's parameters, "ИмяПоля" the focused column's; answers what to say in the
  // status line (empty: nothing).
  using TCommand = std::function<QString(TParamValues&)>;
  struct Command {
    std::string parameter;  // the button's parameter of the table's button rules
    TToolBarButton* button;
    ComPtr<TControlView> view;
  };
  void Add(TToolBar& bar, const char* name, const QString& caption, const QString& hint, const char* parameter,
           TCommand command);
  void Run(const TCommand& command);
  QString AppendIndexing(TParamValues& params);

  IAmendmentCommandsHost& host_;
  std::vector<Command> commands_;
};

}  // namespace mv
