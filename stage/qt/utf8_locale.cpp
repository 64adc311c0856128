#include "stage/qt/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

void UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const std::string encoding = nl_langinfo(CODESET);
    if (encoding == "UTF-8" || encoding == "utf8") {
        return;
    }
    const std::string current = std::setlocale(LC_CTYPE, nullptr);
    std::string name = current.substr(0, current.find_first_of(".@")) + ".UTF-8";
    if (std::setlocale(LC_CTYPE, name.c_str()) == nullptr) {
        name = "C.UTF-8";
    }
    // LC_ALL, where it is set, decides every part of the locale; otherwise LC_CTYPE decides
    // the encoding.
    const char* all = std::getenv("LC_ALL");
    setenv(all != nullptr && *all != '\0' ? "LC_ALL" : "LC_CTYPE", name.c_str(), 1);
}
