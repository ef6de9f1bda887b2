#pragma once

#include "app/MessageBoxes.h"

namespace tavrisk::app {

// The merge command's dialogs.
// OpenDialog8: several existing files to merge.
FileDialogOptions OpenDialog8();
// SaveDialog8: the file to write, with a question before replacing one.
FileDialogOptions SaveDialog8();

}  // namespace tavrisk::app
