#pragma once
// The window model of the program: forms, controls, events, timers, the
// data grid and the host interface. It knows no toolkit; a host (the Qt
// renderer, or the headless host of the tests) shows it.
//
// Conventions, the same everywhere:
//
// * Properties keep the names the windows use, and read and write through
//   one overloaded member: `Btn_NewZak.Caption()` reads,
//   `Btn_NewZak.Caption("Новый заказ")` writes. Writing a new value tells
//   the object's observers which property changed; writing the value it
//   already holds does nothing at all.
// * Events are public `std::function` members named as the windows name
//   them (OnClick, OnChange, OnKeyDown, OnTimer, OnGetCellParams ...); the
//   first argument is the sender. `ui::method(this, &TForm_X::Btn_OkClick)`
//   binds a handler method.
// * Which writes from code fire an event follows the classic framework (see
//   controls.h): a new Edit Text fires OnChange, a new CheckBox Checked or
//   RadioGroup ItemIndex fires OnClick; Click() runs the handler even on a
//   disabled control. Only user input, which hosts pass in through the
//   `user...` members, is refused by disabled or hidden controls and by
//   windows blocked by a modal one.
// * Lower-case members (`observe`, `userClick`, `controlKind`, `cellView`)
//   are the host's and renderer's side, not names of the windows.
// * Colours are 0x00BBGGRR integers; system colours (clBtnFace, clWindow)
//   are 0x80000000 | index. Keys are Windows virtual-key codes (ui::vk).
//
// A window is a class deriving from ui::Form with its controls as members,
// declared parents first; the constructor sets the properties it is made
// with and binds the handlers, and Application::CreateForm makes the one global
// instance, in the fixed start-up order, and runs its FormCreate:
//
//   class TForm_Name : public ui::Form {
//   public:
//       TForm_Name() {
//           Caption("Введите название"); SetBounds(0, 0, 400, 300);
//           BitBtn1.Caption("OK");
//           BitBtn1.OnClick = ui::method(this, &TForm_Name::BitBtn1Click);
//           BitBtn2.Kind(ui::BitBtnKind::Cancel);
//           OnCreate = ui::method(this, &TForm_Name::FormCreate);
//       }
//       ui::Edit Edit1{this, "Edit1"};
//       ui::Panel Panel2{this, "Panel2"};
//       ui::Edit Edit2{&Panel2, "Edit2"};
//       ui::BitBtn BitBtn1{this, "BitBtn1"};
//       ui::BitBtn BitBtn2{this, "BitBtn2"};
//       void FormCreate(ui::Object& Sender);
//       void BitBtn1Click(ui::Object& Sender);
//   };
//   TForm_Name* Form_Name = nullptr;
//   ...
//   app.CreateForm(Form_Main);   // the first one is the main form
//   app.CreateForm(Form_Name);

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/font.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/host.h"
#include "platform/ui/layout.h"
#include "platform/ui/menu.h"
#include "platform/ui/object.h"
#include "platform/ui/picture.h"
#include "platform/ui/prologue.h"
#include "platform/ui/strings.h"
#include "platform/ui/timer.h"
#include "platform/ui/types.h"
