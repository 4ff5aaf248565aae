#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace viewer {

class THTMLViewer;

// The viewer as assistive technology meets it: a document whose text is the
// page's, read in its order, with a child for every heading, list item,
// table cell, link, map area and picture (by its ALT text) and the form
// controls (named by the words before them), as the items of the page give
// them. Qt asks for it through the factory installed here.
void InstallPageAccessible();

// Tells assistive technology what changed in the viewer.
void AccessibleFocusMoved(THTMLViewer& Viewer, int Item);
void AccessibleCaretMoved(THTMLViewer& Viewer);
void AccessiblePageLoaded(THTMLViewer& Viewer);

} // namespace viewer
