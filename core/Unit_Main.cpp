#include "core/Unit_Main.h"

TForm_Main* Form_Main = nullptr;
