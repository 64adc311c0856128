# Tests of the assets, read from the resources that the program links: the card faces, the
# program icon and the show's face (with the words of the web page), and the extent of the show
# measured in that face.
qorvelin_test(assets_test
    card_images_test.cpp
    face_test.cpp
    show_extent_test.cpp
    QT_APP
    LIBS qorvelin_assets qorvelin_show recording_stage Qt6::Gui)
# The web page's words, which the face holds too, as web/page_values.h states them.
set(page_words ${CMAKE_CURRENT_BINARY_DIR}/page-words.txt)
add_custom_command(OUTPUT ${page_words}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/web/page_values.py --words ${page_words}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/page_values.py ${PROJECT_SOURCE_DIR}/web/page_values.h
    VERBATIM)
add_custom_target(page_words DEPENDS ${page_words})
add_dependencies(assets_test page_words)
target_compile_definitions(assets_test PRIVATE
    QORVELIN_PAGE_WORDS="${page_words}"
    QORVELIN_ICON_DIR="${PROJECT_SOURCE_DIR}/assets/icon")
