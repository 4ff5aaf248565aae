// Tables and form controls until their builder is in: the tags are skipped
// like unknown ones, and their contents flow as ordinary text.
#include "html/HtmlParser.h"

namespace html {

void THtmlParser::BuildTable() {
    Next();
}
void THtmlParser::HandleFormTag() {
    Next();
}
void THtmlParser::HandleControl() {
    Next();
}
void THtmlParser::BuildSelect(layout::TFormControlBase*) {}
void THtmlParser::BuildTextArea(layout::TFormControlBase*) {}

} // namespace html
