
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/entry.cpp" "CMakeFiles/kvlwk3_core.dir/engine/entry.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/engine/entry.cpp.o.d"
  "/work/main/engine/module_records.cpp" "CMakeFiles/kvlwk3_core.dir/engine/module_records.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/engine/module_records.cpp.o.d"
  "/work/main/engine/registration.cpp" "CMakeFiles/kvlwk3_core.dir/engine/registration.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/engine/registration.cpp.o.d"
  "/work/main/engine/text/fixed_width.cpp" "CMakeFiles/kvlwk3_core.dir/engine/text/fixed_width.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/engine/text/fixed_width.cpp.o.d"
  "/work/main/target/control_block.cpp" "CMakeFiles/kvlwk3_core.dir/target/control_block.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/target/control_block.cpp.o.d"
  "/work/main/target/stub_assign.cpp" "CMakeFiles/kvlwk3_core.dir/target/stub_assign.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/target/stub_assign.cpp.o.d"
  "/work/main/wk3/stub_methods.cpp" "CMakeFiles/kvlwk3_core.dir/wk3/stub_methods.cpp.o" "gcc" "CMakeFiles/kvlwk3_core.dir/wk3/stub_methods.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
