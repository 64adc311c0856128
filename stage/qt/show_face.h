#pragma once

#include <QString>

// The family of the program's own face, compiled in, so that the show looks the same whatever
// fonts the machine has. It is added to the application's fonts the first time it is asked for;
// throws std::runtime_error if it cannot be loaded.
QString ShowFaceFamily();
