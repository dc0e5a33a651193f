#pragma once
// A line of the parameter inspector as code without the screens' library sees it: the panels'
// events pass a line as its object handle ("Объект"), and such code resolves the handle to this
// (ResolveHandleAs<IInspectorLine>) to learn where the line stands.
//
// Threads: the GUI thread, as the inspector's.

namespace mv {

class IInspectorLine {
 public:
  // The line's index among its inspector's lines.
  virtual int Index() const = 0;

 protected:
  ~IInspectorLine() = default;
};

}  // namespace mv
