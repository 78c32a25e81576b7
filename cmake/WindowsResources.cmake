# SPDX-License-Identifier: GPL-3.0-or-later
# A Windows program's resources: its icon, its application manifest and its
# version record, made from res/program.rc.in and res/program.manifest.in.
#   mm9_windows_resources(TARGET DESCRIPTION)
function(mm9_windows_resources target description)
  set(rc_description "${description}")
  set(rc_program ${target})
  set(rc_file_name ${target}.exe)
  set(rc_manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/res/program.manifest.in ${rc_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/res/program.rc.in ${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  # windres reads the manifest only through the script: rebuild on its change.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS ${rc_manifest})
endfunction()
