/*
 * Keeps creators of controls in one process-wide map keyed by class name, so a layout's text can
 * be turned into a new control without knowing its C++ type. RegisterStandardControlClasses fills
 * the map through RegisterControlClass, and FindControlClass returns pointers into it. The
 * standard names are found only after that fill has run, and a name registered before it keeps its
 * earlier creator.
 */
#include "platform/controls/uControlClasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <map>
#include <mutex>

#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uSpeedButton.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/controls/uTreeView.h"

namespace mv {

namespace {

std::map<std::string, TControlClass>& Registry() {
  // Built on first use, so a registration made during static initialisation of another unit finds
  // a ready map.
  static std::map<std::string, TControlClass> registry;
  return registry;
}

// A control of class `name` over a new widget of type W.
template <class Control, class W>
TControlClass Plain(const char* name) {
  // The lambda keeps the pointer, not a copy of the text, so `name` must outlive the registry; the
  // calls below pass string literals.
  return {name, [name] {
            auto* control = new Control(new W());
            // One C++ type serves several names (TFrame and TControlBar are both a TWinControl
            // over QFrame), so the control has to be told which one it was made as.
            control->SetClassName(name);
            return static_cast<TControl*>(control);
          }};
}

// A control class of its own, known by another name too.
template <class Control>
TControlClass Own(const char* name) {
  return {name, [name] {
            auto* control = new Control();
            control->SetClassName(name);
            return static_cast<TControl*>(control);
          }};
}

// The empty `create` tells a known class without a control from an unknown name. Test it before
// calling: an empty std::function throws.
TControlClass NoControl(const char* name) { return {name, {}}; }

}  // namespace

bool RegisterControlClass(TControlClass controlClass) {
  // emplace leaves an existing entry untouched and reports false in `second`.
  return Registry().emplace(controlClass.name, controlClass).second;
}

const TControlClass* FindControlClass(const std::string& name) {
  auto found = Registry().find(name);
  // The pointer stays good while other classes are added, because std::map does not move its nodes
  // and no code here erases one.
  return found == Registry().end() ? nullptr : &found->second;
}

void RegisterStandardControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TControlClass& controlClass : std::initializer_list<TControlClass>{
             Own<TButton>("TButton"),
             Plain<TControl, QCheckBox>("TCheckBox"),
             Own<TComboBox>("TComboBox"),
             Own<TEdit>("TEdit"),
             Plain<TWinControl, QGroupBox>("TGroupBox"),
             Own<TLabel>("TLabel"),
             Own<TListBox>("TListBox"),
             Own<TMemo>("TMemo"),
             Plain<TControl, QRadioButton>("TRadioButton"),
             Plain<TControl, QScrollBar>("TScrollBar"),
             Own<TLabel>("TStaticText"),
             Own<TForm>("TForm"),
             Plain<TWinControl, QFrame>("TFrame"),
             Plain<TWinControl, QFrame>("TControlBar"),
             Own<TLabel>("TImage"),
             Own<TPanel>("TPanel"),
             Plain<TWinControl, QGroupBox>("TRadioGroup"),
             Plain<TControl, QFrame>("TSplitter"),
             Plain<TWinControl, QGroupBox>("TCheckGroup"),
             Own<TLabel>("TExtLabel"),
             Plain<TControl, QComboBox>("TImageComboBox"),
             Own<TButton>("TBitBtn"),
             Own<TSpeedButton>("TSpeedButton"),
             NoControl("TMainMenu"),
             Own<TToolBar>("TToolBar"),
             Plain<TWinControl, QFrame>("TCoolBar"),
             NoControl("TCoolBand"),
             Plain<TWinControl, QTabWidget>("TPageControl"),
             Own<TStatusBar>("TStatusBar"),
             NoControl("TStatusPanel"),
             Own<TTabControl>("TTabControl"),
             Plain<TWinControl, QWidget>("TTabSheet"),
             Own<TTreeView>("TTreeView"),
             Own<TToolBarButton>("TToolButton"),
         })
      RegisterControlClass(controlClass);
  });
}

}  // namespace mv
