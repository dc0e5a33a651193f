#pragma once
// The host's classifier handbooks on screen (uHostHandBooks.h): choosing codes is a window
// listing the handbook's codes and names, one per line in code order, with OK and Cancel. Where
// several codes may be chosen each line has a check box, the codes marked at the start come
// checked, and OK confirms the checked lines (none is a confirmed empty choice). Where one code
// is chosen, the marked code's line is current, and OK or a double click confirms the current
// line; without a current line OK does nothing.
//
// The window is a TForm, so its modal show goes through the installed modal runner
// (SetModalRunner): tests drive it there. Threads: the GUI thread.

#include <QTableWidget>

#include "platform/host/uHostHandBooks.h"
#include "platform/controls/uForm.h"

namespace mv {

class TClsCodesWindow : public TForm {
 public:
  TClsCodesWindow(const std::vector<TClsCodeRecord>& records, const std::vector<int64_t>& marked, bool multiple);
  QTableWidget* Table() const { return table_; }
  // The codes the window's lines choose now: the checked ones, or the current line's.
  std::vector<int64_t> Chosen() const;
  // The OK button's action.
  void Confirm();

 private:
  QTableWidget* table_;
  bool multiple_;
};

class TQtHandBooks : public ComImplements<THostHandBooks> {
 public:
  using ComImplements::ComImplements;
  std::optional<std::vector<int64_t>> ChooseCodes(const std::string& handbook, const std::vector<TClsCodeRecord>& records,
                                                  const std::vector<int64_t>& marked, bool multiple) override;
};

}  // namespace mv
