# Run by the build for each source folder (cmake -P): every file of FOLDER
# (src/<FOLDER>/*.cpp and *.h) may include, of the program's own folders,
# only those named in ALLOWED ("|"-separated: the folder itself and the
# folders of the libraries it links).  Anything else fails the build with
# the file, its line and the folder it reached.  On success STAMP is touched.
#
#   cmake -DSOURCE_DIR=<src> -DFOLDER=reports -DALLOWED="reports|web|core" \
#         -DSTAMP=<file> -P check-layers.cmake

string(REPLACE "|" ";" _allowed "${ALLOWED}")
file(GLOB _files ${SOURCE_DIR}/${FOLDER}/*.cpp ${SOURCE_DIR}/${FOLDER}/*.h)
set(_faults "")
foreach(_file ${_files})
  file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(_line ${_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" _path "${_line}")
    get_filename_component(_dir "${_path}" DIRECTORY)
    # Only the program's own folders count; a file beside the sources
    # ("routes.h", the generated "version.h") is the program's top.
    if(_dir STREQUAL "" OR NOT IS_DIRECTORY ${SOURCE_DIR}/${_dir})
      continue()
    endif()
    list(FIND _allowed "${_dir}" _at)
    if(_at EQUAL -1)
      file(RELATIVE_PATH _shown ${SOURCE_DIR} ${_file})
      string(APPEND _faults "  src/${_shown}: #include \"${_path}\"\n")
    endif()
  endforeach()
endforeach()
if(_faults)
  string(REPLACE ";" ", " _shown_allowed "${_allowed}")
  message(FATAL_ERROR "src/${FOLDER}/ may include only from ${_shown_allowed}; these reach another layer:\n${_faults}")
endif()
# The stamp's folder is made here: not every generator makes the folders of
# a command's outputs (Ninja does, Unix Makefiles do not).
get_filename_component(_stamp_dir "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${_stamp_dir}")
file(TOUCH ${STAMP})
