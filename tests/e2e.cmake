# The program as a user runs it: on a private X display (Xvfb with openbox), watched
# through screenshots and driven with xdotool, or on a private Wayland compositor (a headless
# sway), watched with grim and typed into with wtype; and on a small X screen, scaled.
add_library(display_session STATIC
    display_session.cpp display_session.h x_session.cpp x_session.h wayland_session.cpp wayland_session.h
    page_run.cpp page_run.h)
find_package(X11 REQUIRED COMPONENTS Xfixes)
target_link_libraries(display_session PUBLIC Qt6::Gui PRIVATE X11::X11 X11::Xfixes qorvelin_warnings)
# The web build's page and site, and what plays them in a browser (tests/web, `npm ci`).
target_compile_definitions(display_session PRIVATE
    QORVELIN_PAGE="${QORVELIN_WEB_BUILD}/qorvelin.html"
    QORVELIN_SITE="${QORVELIN_WEB_BUILD}/site"
    QORVELIN_PAGE_PLAYER="${CMAKE_CURRENT_SOURCE_DIR}/web/play_page.mjs")
target_include_directories(display_session PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# One run of the whole show (about 75 s with the key wait), judged by several tests; they
# share the run, so the executable is one CTest test. The show mostly waits, so one run on a
# desktop (lock `desktop`) and one in a browser (lock `browser`) play side by side when
# CTest runs tests in parallel, as `make check` does; two of a kind never do.
add_executable(e2e_test e2e_test.cpp)
target_link_libraries(e2e_test PRIVATE
    display_session qorvelin_show show_timeline GTest::gtest qorvelin_warnings)
target_compile_definitions(e2e_test PRIVATE
    QORVELIN_PROGRAM="$<TARGET_FILE:qorvelin>"
    QORVELIN_CARDS_DIR="${PROJECT_SOURCE_DIR}/assets/cards")
add_dependencies(e2e_test qorvelin)
add_test(NAME e2e COMMAND e2e_test)
add_test(NAME e2e_wayland COMMAND e2e_test --wayland)
# A 1024 x 768 projector, narrower than the show, and a program that sees no installed font.
add_test(NAME e2e_projector COMMAND e2e_test --projector)
set_tests_properties(e2e e2e_wayland e2e_projector PROPERTIES LABELS e2e TIMEOUT 240 RESOURCE_LOCK desktop)

# The web page in three browsers' engines, judged by the same checks. Chromium plays the whole
# show and its replay with no fonts in sight, as a screen reader reads it; Firefox the site,
# offline, on a touch screen smaller than the show, with a hidden tab; WebKitGTK up to the
# second row. The site in Chromium: Lighthouse's judgement, the app installed, played offline,
# full screen. Label `web` as well: `make asan` leaves them out.
foreach(engine chromium firefox webkit)
    add_test(NAME page_${engine} COMMAND e2e_test --page ${engine})
endforeach()
add_test(NAME site_chromium COMMAND e2e_test --site)

# Faults thrown into the page, a tab a fault, side by side in one Chromium, and one in Firefox.
add_executable(page_fault_test page_fault_test.cpp)
target_link_libraries(page_fault_test PRIVATE
    display_session show_timeline GTest::gtest qorvelin_warnings)
add_test(NAME page_faults COMMAND page_fault_test)
set_tests_properties(page_chromium page_firefox page_webkit site_chromium page_faults PROPERTIES
    LABELS "e2e;web" TIMEOUT 300 RESOURCE_LOCK browser)

# The runs that load the machine most never play side by side: the faults' dozen programs on
# their X displays (faults_on_x), the page's whole show with its replay, and sway's
# software-rendered show take the lock `heavy` too. The busiest of all, the fault sweep's dozen
# tabs at once, plays beside no other show (it takes `desktop` as well as `browser`), since a
# program starved by it falls behind its timeline. A run's cost is about its length in
# seconds, so that a clean build's first ctest already plays the busy ones apart, with the
# lighter ones beside them; of those, WebKit's comes first, to play beside the faults'
# programs, and Firefox's, whose hidden tab is timed closest, last.
set_tests_properties(page_chromium PROPERTIES RESOURCE_LOCK "browser;heavy")
set_tests_properties(page_faults PROPERTIES RESOURCE_LOCK "browser;desktop")
set_tests_properties(e2e_wayland PROPERTIES RESOURCE_LOCK "desktop;heavy" COST 85)
set_tests_properties(page_chromium PROPERTIES COST 82)
set_tests_properties(e2e e2e_projector page_faults PROPERTIES COST 80)
set_tests_properties(page_webkit PROPERTIES COST 60)
set_tests_properties(site_chromium PROPERTIES COST 58)
set_tests_properties(page_firefox PROPERTIES COST 55)
