#pragma once
// Kitchen-section services the order screens call before they show the
// kitchen dialog. A small stand-in until the kitchen printing itself lands:
// it sets up the dialog's section boxes from the sections' modes.

class TForm_Section;

namespace section_services {

// Sections whose mode (TForm_MyPrint.RGS<k>) is 1 are unavailable: both of
// their boxes are unticked and disabled; any other section prints (first box
// ticked and enabled, second unticked but enabled).
void PrepareSections(TForm_Section& section);

}  // namespace section_services
