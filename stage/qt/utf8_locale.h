#pragma once

// Qt takes the system's text in the locale's character encoding and wants that to be UTF-8.
// Where it is not (a container, a terminal with LANG=C), this picks the same locale in UTF-8,
// or else C.UTF-8, as Qt itself would, but without Qt's warning of it on stderr. Call it before
// the application object is made.
void UseUtf8Locale();
