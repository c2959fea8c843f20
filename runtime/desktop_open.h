#pragma once
// Opening a file with the desktop's own program for it (the page in the browser, the PDF in
// the viewer), as the teacher's programs do when asked: started, never waited for.

#include <string>

namespace tq {

// Starts xdg-open on `path`: 0 when it started, otherwise the error number of the failure.
int OpenWithDesktop(const std::string& path);

}  // namespace tq
