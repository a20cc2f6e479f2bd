# The program's own layers above the kit and the DOS services.
kivel_library(ui kit dos)

add_library(frame_state STATIC src/frame/state.cpp src/frame/param_block.cpp)
target_include_directories(frame_state PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(frame_state PUBLIC ui kit dos)

kivel_library(dates frame_state ui kit)
kivel_library(category frame_state ui kit dos)
kivel_library(notes dates category frame_state ui kit dos)

file(GLOB frame_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/*.cpp)
list(FILTER frame_srcs EXCLUDE REGEX ".*/(main|state|param_block)\\.cpp$")
kivel_nonempty(frame_srcs)
add_library(frame STATIC ${frame_srcs})
target_include_directories(frame PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(frame PUBLIC notes dates category frame_state ui kit dos)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/main.cpp)
  add_executable(kivel src/frame/main.cpp)
  target_link_libraries(kivel PRIVATE frame)
endif()

file(GLOB setopt_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/setopt/*.cpp)
if(setopt_srcs)
  add_executable(setopt ${setopt_srcs})
  target_include_directories(setopt PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endif()

kivel_tests(ui ui)
kivel_tests(ui_menu ui)
kivel_tests(dates dates)
kivel_tests(category category)
kivel_tests(notes notes)
kivel_tests(frame frame)

# The frame tests read the built program file and run setopt on it.
if(TARGET frame_tests AND TARGET kivel AND TARGET setopt)
  target_compile_definitions(frame_tests PRIVATE
    KIVEL_PROGRAM="$<TARGET_FILE:kivel>" SETOPT_PROGRAM="$<TARGET_FILE:setopt>")
  add_dependencies(frame_tests kivel setopt)
endif()
