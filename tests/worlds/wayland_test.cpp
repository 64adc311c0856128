// The show on a Wayland desktop, a headless sway of 1280 x 800 with software rendering, played
// once, with F11 in the key wait.

#include "desktop_run.h"
#include "this_run.h"
#include "wayland_session.h"

namespace {

ShowRecord PlayOnWayland() {
    WaylandSession wayland;
    return PlayOnDesktop(wayland,
                         {{kInTheKeyWait, [&wayland](ShowProgram& show, ShowRecord& record) {
                               return ToggleFullScreen(wayland, show, record);
                           }}});
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayOnWayland();
    return run;
}
