# Unity builds: every library and program compiles its sources a few files at a time, each batch
# one translation unit, so the headers they share are parsed once a batch rather than once a
# file. That halves the build. Batches never cross a target, so an engine area's files are
# batched with their own area's alone.
#
# The files of one batch share one scope for their file-local names (anonymous namespaces,
# statics, `using` declarations). Two files of one target that both define, say, a `kWidth` or
# a `textureCache()` of their own do not compile together: give such helpers names of their
# file's own. A file that cannot be changed at once goes into KAZE_UNITY_APART below, by its
# path from the top folder, and is compiled alone.
# KAZE_UNITY_BATCH=0 puts each target's files into one batch: a build with it shows every clash
# of file-local names at once, which a new or moved file could otherwise bring out one at a time.
set(KAZE_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: a target's files in one batch)")
set(CMAKE_UNITY_BUILD ${KAZE_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KAZE_UNITY_BATCH})

set(KAZE_UNITY_APART
  # Game screens, each naming the game's font (and the endless loop count) on its own.
  game/dialogs/GameDialog.cpp game/sprites/Facility.cpp game/screens/BaseLayer.cpp
  game/screens/FacilityLayer.cpp game/screens/GameLayer.cpp game/screens/TroubleLayer.cpp
  # Widget tests naming their own Direction, Gravity, Type, Recorder or colours at file scope,
  # beside the shared test helpers' names that other files bring in with `using namespace`.
  tests/ui/LayoutTest.cpp tests/ui/ListenerOrderTest.cpp tests/ui/ListViewTest.cpp
  tests/ui/LoadingBarTest.cpp tests/ui/ScrollViewTest.cpp tests/ui/SliderTest.cpp
  tests/ui/TextFieldTest.cpp
  # Files including Xlib, whose macros (Success, None, Bool, Status) would reach the rest of
  # their batch.
  engine/platform/sdl/X11Session.cpp tests/game/MainProgramTest.cpp
)

# Takes the files of KAZE_UNITY_APART out of their targets' batches. Called once every target
# is defined.
function(kaze_unity_apart)
  get_directory_property(folders DIRECTORY ${PROJECT_SOURCE_DIR} SUBDIRECTORIES)
  foreach(file ${KAZE_UNITY_APART})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "KAZE_UNITY_APART names ${file}, which does not exist")
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${folders}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
