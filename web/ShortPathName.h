#pragma once

#include <string>

namespace web {

// The canonical path of an existing file named in DOS or Linux form: "\"
// separators become "/", and a component that does not exist as written is
// matched without regard to case (webs are written on systems that ignore
// it). A missing "x.htm" falls back to "x.html". Empty when nothing exists.
std::string ShortPathName(const std::string& name);

// A name with DOS separators in Linux form ("\" to "/"), nothing checked.
std::string LinuxSeparators(std::string name);

} // namespace web
