# Helpers shared by the folders' CMakeLists.

# quillon_logic_library(<name> SOURCES ... LIBS ...)
# A logic library: Qt Core, SQLite and platform only. Widget headers refuse to compile in it.
function(quillon_logic_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${name} PRIVATE QUILLON_LOGIC_UNIT)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
endfunction()

# quillon_widget_library(<name> SOURCES ... LIBS ...)
function(quillon_widget_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# quillon_own_folders(<target>)
# The program runs with a home of its own in a throwaway folder, so neither it nor a child it starts
# reaches the user's settings, documents or other folders. Every test program has it through
# quillon_test; the other programs that tests and benchmarks run ask for it.
function(quillon_own_folders target)
    if(NOT TARGET own_folders)
        add_library(own_folders OBJECT ${PROJECT_SOURCE_DIR}/tests/support/ownfolders.cpp)
    endif()
    target_link_libraries(${target} PRIVATE own_folders)
endfunction()

# quillon_test(<name> SOURCES ... LIBS ... [GUI])
# A QtTest executable registered with ctest. Tests run with the program folder's templates at hand.
function(quillon_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE Qt6::Test quillon_test_support ${ARG_LIBS})
    quillon_own_folders(${name})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE quillon_test_gui)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(TARGET quillon_templates)
        add_dependencies(${name} quillon_templates)
    endif()
endfunction()
