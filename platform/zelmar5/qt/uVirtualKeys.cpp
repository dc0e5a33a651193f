/*
 * Turns a Qt key code into a virtual-key number by trying three routes in turn: codes that are
 * equal in both numberings pass through, the function keys are computed from their offset, and the
 * rest go through a table. A key that none of them matches gives 0.
 */
#include "platform/zelmar5/qt/uVirtualKeys.h"

#include <Qt>

namespace mv {

int VirtualKeyOfQtKey(int qtKey) {
  // Letters and digits share their codes with ASCII capitals and digits.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // Qt numbers the function keys consecutively, so the distance from F1 is enough: F5 gives 112 +
  // 4 = 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    // Both Enter keys give 13, so a handler that sees just this number cannot tell them apart.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return VirtualKey::Control;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Semicolon: return VirtualKey::Semicolon;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_BracketLeft: return VirtualKey::BracketLeft;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return VirtualKey::BracketRight;
    case Qt::Key_Apostrophe: return VirtualKey::Apostrophe;
    default: return 0;
  }
}

}  // namespace mv
