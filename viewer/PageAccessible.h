#pragma once

namespace viewer {

// The viewer as assistive technology meets it: a document whose text is the
// page's, read in its order, with a child for every heading, list item,
// table cell, link, map area and picture (by its ALT text) and the form
// controls (named by the words before them), as the items of the page give
// them. Qt asks for it through the factory installed here, once, by the
// programs that show viewers; the viewer itself only raises Qt's events.
void InstallPageAccessible();

} // namespace viewer
