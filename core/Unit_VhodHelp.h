#pragma once
// The help window of the login.

#include "platform/ui/ui.h"

class TForm_VhodHelp : public ui::Form {
public:
    TForm_VhodHelp();

};

extern TForm_VhodHelp* Form_VhodHelp;
