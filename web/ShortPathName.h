#pragma once

#include <string>

namespace platform {
class LocalNames;
}

namespace web {

// The canonical path of an existing file named in DOS or Linux form: "\"
// separators become "/", and a component that does not exist as written is
// matched without regard to case (webs are written on systems that ignore
// it). A missing "x.htm" falls back to "x.html". Empty when nothing exists.
std::string ShortPathName(const std::string& name);
// The same, through the listings `names` keeps (those of the page shown).
std::string ShortPathName(const std::string& name, platform::LocalNames& names);

// A name with DOS separators in Linux form ("\" to "/"), nothing checked.
std::string LinuxSeparators(std::string name);

} // namespace web
